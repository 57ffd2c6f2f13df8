// Calls a COM method that returns a structure, such as ID3D12Resource::GetDesc or
// ID3D12DescriptorHeap::GetCPUDescriptorHandleForHeapStart:
//     D3D12_RESOURCE_DESC desc = ReturnedStruct(resource, &ID3D12Resource::GetDesc);
// Headers declare these methods in one of two forms, depending on the compiler: returning the
// structure, or filling an out-parameter and returning its address (the form that matches how the
// compiled method really passes the structure back). Overload resolution picks the one declared.
#pragma once

template <typename Interface, typename Result, typename Object>
Result ReturnedStruct(Object* object, Result (Interface::*method)()) {
    return (object->*method)();
}

template <typename Interface, typename Result, typename Object>
Result ReturnedStruct(Object* object, Result* (Interface::*method)(Result*)) {
    Result result;
    (object->*method)(&result);
    return result;
}
