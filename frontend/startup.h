// PACKDESK's start-up: program-wide state, colour scheme, command line and dispatch.
#pragma once

void PackdeskMain();
