// The window module's entry point: what platform/ looks up after loading
// scalepad-window.so.
#include "platform/backend_select.h"
#include "platform/desktop/desktop_notification_helper.h"
#include "platform/desktop/folder_chooser_portal.h"

namespace {

const backend::WindowModule kModule = {
    .version = backend::kWindowModuleVersion,
    .window = &backend::SdlOps(),
    .portalChooseFolder = host::PortalChooseFolder,
    .notify = notification::NotifyOnBus,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const backend::WindowModule* scalepad_window_module() {
  return &kModule;
}
