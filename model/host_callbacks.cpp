/*
 * Defines the shared callback table, its entries null until filled in.
 */
#include "model/host_callbacks.h"

HostCallbacks hostCallbacks;
int modelId = 0;
