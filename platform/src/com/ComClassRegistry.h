// The in-process COM class registry behind CoCreateInstance. Parts of the platform that provide
// a creatable class (the imaging factory) register it, typically from a static initialiser.
#pragma once

#include <objbase.h>

namespace sw {

// Creates a new object of the class and returns the interface `riid` on it (or an error).
using ComClassFactory = HRESULT (*)(REFIID riid, void** object);

// Registers or replaces the factory of a class. Thread-safe, callable before main.
void RegisterComClass(const CLSID& clsid, ComClassFactory factory);
// The factory of a class, or null when none is registered.
ComClassFactory FindComClass(const CLSID& clsid);

}  // namespace sw
