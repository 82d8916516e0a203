#pragma once
// The conversion component's image library for a test: a converter core on
// the test's display, the library its component keeps, and models shown by
// the component, which gives a model without a library its own.

#include <gtest/gtest.h>

#include "building/model/block_model.h"
#include "building/conversion/conversion_component.h"
#include "building/conversion/converter_core.h"
#include "graphics/display/display_system.h"

namespace travonel_test {

class cComponentLibrary {
public:
    explicit cComponentLibrary(cKXDisplaySystem* display) : mDisplay(display), mCore(display)
    {
        mDisplay->AddRef();
        EXPECT_TRUE(mCore.Init());
    }
    ~cComponentLibrary()
    {
        mCore.Shutdown();
        mDisplay->Release();
    }
    cComponentLibrary(const cComponentLibrary&) = delete;
    cComponentLibrary& operator=(const cComponentLibrary&) = delete;

    cImageLibrary* Get() { return mCore.GetComponent()->GetImageLibrary(); }
    // Shows the model in the component's view and takes it out again, as a
    // new building made elsewhere is shown.
    void Show(cBlockModel* model)
    {
        cConversionComponent* component = mCore.GetComponent();
        EXPECT_TRUE(component->ShowModel(model, true));
        component->ShowModel(nullptr, true);
    }

private:
    cKXDisplaySystem* mDisplay;
    cConverterCore mCore;
};

}  // namespace travonel_test
