#include "app/editor/size_presets.h"

#include "building/model/block_model.h"

namespace {

uint32_t gCurrentSizePreset = kDefaultSizePreset;

}  // namespace

uint32_t GetCurrentSizePreset() { return gCurrentSizePreset; }

void SetCurrentSizePreset(uint32_t id) { gCurrentSizePreset = id; }

uint32_t AcceptSizePresetChoice(uint32_t choice)
{
    for (uint32_t i = 0; i < 5; ++i) {
        if (kSizePresets[i].id == choice) {
            gCurrentSizePreset = choice;
            return i + 1;
        }
    }
    return 1;
}

cBlockModel* MakePresetModel(uint32_t number, cKXDisplayInterface* display)
{
    if (number < 1 || number > 5)
        return nullptr;
    const cSizePreset& preset = kSizePresets[number - 1];
    auto* model = new cBlockModel(display);
    model->AddRef();
    if (!model->Resize(preset.gridSide, preset.heightLimit)) {
        model->Release();
        return nullptr;
    }
    // Fills only columns without a ground block: a no-op after Resize, kept
    // so the model is whole whatever Resize leaves.
    model->BuildBaseLayer();
    // A new building has nothing to save yet: the next new one or a close
    // asks no question about it.
    model->ClearModified();
    return model;
}
