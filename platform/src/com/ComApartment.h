// Which threads may use COM: those that called CoInitializeEx, and (as on Windows) any thread of
// a process whose multithreaded apartment exists, through the implicit MTA.
#pragma once

namespace sw {

bool ComUsableOnThisThread();

}  // namespace sw
