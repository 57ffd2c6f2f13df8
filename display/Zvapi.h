// The driver operations, loaded on first use from zvapi64.dll through zvapi_QueryInterface: one
// function per entry of ZVAPI_OPERATIONS, named and typed as the list gives it (dmEnable,
// dmEnumDisplays, ...). When the library or an operation is missing, the call returns
// ZV_STATUS_LIBRARY_NOT_FOUND so that each command prints its own failure line.
#pragma once

#include "zvapi/ZvapiOperations.h"
#include "zvapi/ZvapiTypes.h"

#define ZVAPI_DECLARE(identifier, value, name, Method, parameters, arguments) ZvStatus name parameters;
ZVAPI_OPERATIONS(ZVAPI_DECLARE)
#undef ZVAPI_DECLARE
