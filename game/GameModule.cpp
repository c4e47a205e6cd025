// The game library's anchor; component classes register themselves in their own files.
namespace errand_game {
int module_anchor = 0;
}
