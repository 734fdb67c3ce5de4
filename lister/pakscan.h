// PAKSCAN's run: start-up, command line, directory scan, report, end.
#pragma once

void PakscanMain();
