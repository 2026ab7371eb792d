#pragma once
// Where the tag editors find the installed voices: the application's voices
// manager, unless another one is set (tests set their own).
namespace orvane {

class VoicesManager;

class EditorVoices {
public:
    /// The manager set last, else the application's; null when there is none.
    static VoicesManager *voicesManager();
    /// Overrides the application's manager (null: back to it). Not owned.
    static void setVoicesManager(VoicesManager *voices);
};

} // namespace orvane
