// The resource library needs one source file of its own; the resources
// themselves are compiled in by the build.
namespace orvane {
int resourcesAnchor() { return 0; }
}
