#pragma once

// Scene files: one JSON file per scene, assets/scenes/<Name>.json.
//
//   {
//     "scene": "GamePlay",                      optional; when given, the file's own name
//     "sky": {"floats": {"_Exposure": 0.45}},   optional; the scene's sky material, set afresh each
//                                               time the scene loads (without it: exposure 1)
//     "resources": {                            optional; registered into the engine's resources
//       "textures":  {"Checker": {"width": 64, "height": 64, "checker": {"cell": 8, "colors": [[1,1,1], [0,0,0]]}},
//                     "Red": {"color": [1, 0, 0]}},
//       "materials": {"Road": {"floats": {"_Glossiness": 0.2}, "colors": {"_Color": [0.3, 0.3, 0.3]},
//                              "textures": {"_MainTex": "Checker"}}}
//     },
//     "objects":   [OBJ, ...],                  the scene's roots, made live in this order
//     "templates": {"Keypad": OBJ, ...}         object trees that code copies
//   }
//
//   OBJ = {"name": "Canvas", "tag": "Player", "active": true,
//          "position": [x, y, z], "rotation": [ex, ey, ez] (Euler degrees), "scale": [x, y, z],
//          "surviveSceneLoads": false (roots only),
//          "components": [{"type": "Text", "enabled": true, "text": "Hello", ...}, ...],
//          "children": [OBJ, ...]}
//
// A field whose name is one of the component entry's own keys ("type",
// "enabled", "fields") goes in a nested object instead:
//   {"type": "Light", "fields": {"type": "spot"}, "intensity": 2}
// (any field may; a field given both ways is an error).
//
// Only "name" is required (a template's root takes the template's name, and
// a name given there must be that name). Components name their class and set
// configured fields by their declared names; state fields are never written
// in a file.
//
// References are path strings. "/Root/Child" counts from the scene's roots
// (and, for names no root of the file has, the objects already live, such
// as those that survived the last scene); "." and "./A/B" count from the root
// of the tree being loaded, which for a template is the template's root, so
// relative references inside a copy point into that copy. A component
// reference takes the component of the field's class on the object at the
// path. A path step that matches two siblings is an error. Template fields
// name a template of the same file. Resource fields (materials, textures,
// sprites, sounds) name resources: the file's own block first, then
// assets/resources/.
//
// Everything is checked before any object goes live: malformed JSON (with
// line and column), a duplicate key or template name, an unknown key, class
// or field, a state field set in the file, a value of the wrong type, a
// reference, template or resource that does not resolve. Each message names
// the file, the object path, the component and the field:
//   assets/scenes/GamePlay.json: /Canvas/Keypad: PlayUI.passwords: expected a list, found a string
// The whole tree is built off-world first; references are resolved in a
// second pass (so they may point forward); then the roots are adopted in file
// order, which runs Awake and OnEnable (Start follows on the next frame).

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class Engine;
class Resources;

// Adds the objects of a scene file to the engine (next to those already
// there), registers its resources and keeps its templates for copying.
// Returns false, with every problem found in `error` (one per line), when the
// file does not load; then nothing of it has gone live.
bool loadSceneFile(Engine& engine, const std::filesystem::path& file, std::string& error);

// Checks a scene file as loading it would, building the whole tree off-world
// and throwing it away; nothing goes live. Resource names are looked up in
// `resources`, or, when none is given, in the assets folder above the
// file's scenes/ folder.
bool validateSceneFile(const std::filesystem::path& file, std::string& error, Resources* resources = nullptr);
// The same for a file's text; `fileLabel` names it in messages. Without
// `resources` only the file's own resources block serves.
bool validateSceneText(std::string_view text, const std::string& fileLabel, std::string& error,
                       Resources* resources = nullptr);

// Makes `engine` load scenes by name from <assetsRoot>/scenes/<Name>.json
// (Engine::loadScene, loadSceneNow) and copy templates (Engine::instantiate:
// a copy keeps exactly the template's name; its relative references resolve
// inside the copy, absolute ones in the live scene). Also points the
// engine's resources at assetsRoot and installs the animation system.
void installSceneLoader(Engine& engine, std::filesystem::path assetsRoot);

// <assetsRoot>/scenes/<name>.json
std::filesystem::path sceneFilePath(const std::filesystem::path& assetsRoot, const std::string& sceneName);
// How messages name a file: "assets/scenes/GamePlay.json" for a file in a
// scenes/ folder, else the path as given.
std::string sceneFileLabel(const std::filesystem::path& file);

} // namespace engine
