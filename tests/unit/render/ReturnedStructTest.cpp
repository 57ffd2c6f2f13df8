// ReturnedStruct reaches a structure-returning method in either declared form: returning the structure
// (MSVC, Linux) or filling an out-parameter (MinGW-w64).
#include <gtest/gtest.h>

#include "comcall/ReturnedStruct.h"

namespace {

struct Extent {
    unsigned width;
    unsigned height;
};

struct ReturningInterface {
    virtual Extent GetExtent() = 0;
};

struct OutParameterInterface {
    virtual Extent* GetExtent(Extent* result) = 0;
};

struct Returning : ReturningInterface {
    Extent GetExtent() override { return {2160, 1200}; }
};

struct OutParameter : OutParameterInterface {
    Extent* GetExtent(Extent* result) override {
        *result = {1440, 1600};
        return result;
    }
};

TEST(ReturnedStruct, CallsEitherDeclaredForm) {
    Returning returning;
    const Extent a = ReturnedStruct(&returning, &ReturningInterface::GetExtent);
    EXPECT_EQ(a.width, 2160u);
    EXPECT_EQ(a.height, 1200u);

    // Called through the interface a derived object implements, as with ComPtr<ID3D12Device5>.
    OutParameter outParameter;
    const Extent b = ReturnedStruct(&outParameter, &OutParameterInterface::GetExtent);
    EXPECT_EQ(b.width, 1440u);
    EXPECT_EQ(b.height, 1600u);
}

}  // namespace
