/*
 * Enters the game's UI component types in the component registry, and gives text names to the few
 * methods that data may call. Each type has its own template call, so a new component needs both
 * an include and an add line here. Types are added before the methods registered on them. This
 * code keeps no state of its own; the entries live with ComponentRegistry.
 */
#include "ui/GameUiComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "ui/BoxOutline.h"
#include "ui/ButtonLanguage.h"
#include "ui/ButtonOpenDialog.h"
#include "ui/ButtonSound.h"
#include "ui/ButtonToggleBgMusic.h"
#include "ui/ButtonToggleInvertY.h"
#include "ui/ButtonToggleSound.h"
#include "ui/ButtonToggleVibrate.h"
#include "ui/CRotate.h"
#include "ui/CRotate1.h"
#include "ui/CanvasLayerWithCanvas.h"
#include "ui/CircleOutline.h"
#include "ui/DestroyOnEditor.h"
#include "ui/DestroyOnTime.h"
#include "ui/Dialog.h"
#include "ui/DialogController.h"
#include "ui/DialogUpgradeClient.h"
#include "ui/DisableOnTime.h"
#include "ui/Hole.h"
#include "ui/HoleImage.h"
#include "ui/ModifiedShadow.h"
#include "ui/Outline8.h"
#include "ui/ParticalLayerWithCanvas.h"
#include "ui/SpriteLayerWithCanvas.h"
#include "ui/TrailLayer.h"
#include "ui/UIAdapter.h"

namespace gs {

void registerGameUiComponents() {
    // These two work as a pair: Hole marks the rectangle and HoleImage draws outside it.
    ComponentRegistry::add<Hole>();
    ComponentRegistry::add<HoleImage>();
    ComponentRegistry::add<Dialog>();
    ComponentRegistry::add<DialogController>();
    // Close buttons in the dialog templates bind to it by name.
    ComponentRegistry::addMethod<Dialog>("Close", &Dialog::Close);
    // Data reaches both buttons through these strings, so a C++ method can be renamed as long as
    // its string stays the same.
    ComponentRegistry::add<DialogUpgradeClient>();
    ComponentRegistry::addMethod<DialogUpgradeClient>("onClick", &DialogUpgradeClient::onClick);
    ComponentRegistry::addMethod<DialogUpgradeClient>("noUpgrade", &DialogUpgradeClient::noUpgrade);
    ComponentRegistry::add<ButtonOpenDialog>();
    ComponentRegistry::add<ButtonSound>();
    ComponentRegistry::add<ButtonLanguage>();
    ComponentRegistry::add<ButtonToggleBgMusic>();
    ComponentRegistry::add<ButtonToggleSound>();
    ComponentRegistry::add<ButtonToggleVibrate>();
    ComponentRegistry::add<ButtonToggleInvertY>();
    ComponentRegistry::add<CanvasLayerWithCanvas>();
    ComponentRegistry::add<ParticalLayerWithCanvas>();
    // The sprite and trail layers do their sorting in onStart, so they have no method to register
    // below.
    ComponentRegistry::add<SpriteLayerWithCanvas>();
    ComponentRegistry::add<TrailLayer>();
    ComponentRegistry::add<CRotate>();
    ComponentRegistry::add<CRotate1>();
    ComponentRegistry::add<DestroyOnTime>();
    ComponentRegistry::add<DisableOnTime>();
    ComponentRegistry::add<DestroyOnEditor>();
    ComponentRegistry::add<UIAdapter>();
    // Can be added by itself, but its own ModifyVertices changes nothing.
    ComponentRegistry::add<ModifiedShadow>();
    ComponentRegistry::add<BoxOutline>();
    ComponentRegistry::add<CircleOutline>();
    ComponentRegistry::add<Outline8>();
    // Data may sort a layer again once its base canvas has moved in the draw order.
    ComponentRegistry::addMethod<CanvasLayerWithCanvas>("updateLayer",
                                                        &CanvasLayerWithCanvas::updateLayer);
    // With updateLayerOnStart off, onStart leaves the effect unsorted until a call like this one.
    ComponentRegistry::addMethod<ParticalLayerWithCanvas>("updateLayer",
                                                          &ParticalLayerWithCanvas::updateLayer);
}

}  // namespace gs
