// The one translation unit that compiles the glTF parser. Its options (read
// from memory only: no file system, no image decoding or writing of its
// own) are set for every user in CMakeLists.txt, so all agree on them.
#define TINYGLTF_IMPLEMENTATION
#include <fstream> // the writer's declarations need it even without file access
#include <tiny_gltf.h>
