/*
 * Hands the tag editors the voices manager that was set last, or else the application
 * controller's; the result is null when neither exists.
 */
#include "tageditors/EditorVoices.h"

#include "app/controller/AppController.h"

namespace orvane {

namespace {
VoicesManager *overridden = nullptr;
}

VoicesManager *EditorVoices::voicesManager()
{
    if (overridden)
        return overridden;
    AppController *app = AppController::appController();
    return app ? app->voicesManager() : nullptr;
}

void EditorVoices::setVoicesManager(VoicesManager *voices) { overridden = voices; }

} // namespace orvane
