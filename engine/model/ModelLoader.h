#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/model/ModelData.h"

// What one model may hold at most: a model over any of these is refused. A
// broken or hostile file must not cost the game its memory, and a prop that
// outgrows its budget is a content fault that the check names.
struct ModelBudget {
    size_t max_triangles = 200000;
    size_t max_vertices = 200000;
    size_t max_file_bytes = 16u * 1024u * 1024u;
    // The largest side of the drawn bounds, in metres.
    float max_extent = 100;
};

// Reads a binary glTF (.glb) in memory. name only names the model in messages.
// Nothing, with the reason in error, for a file that does not parse, holds
// something the engine cannot draw, or breaks the budget.
std::shared_ptr<const ModelData> parse_glb(std::span<const uint8_t> bytes, const std::string& name,
                                           const ModelBudget& budget, std::string* error);

// A model by the name content gives it ("props/shelf" for
// content_dir/models/props/shelf.glb), loaded once and shared: the renderer,
// the colliders and the navigation build (on its worker) ask for the same
// one. A refused model is remembered as refused, with its reason.
namespace model_library {

std::shared_ptr<const ModelData> get(const std::string& content_dir, const std::string& name,
                                     std::string* error = nullptr);
// The file a model name stands for, or empty when the name leaves the content folder.
std::string file_of(const std::string& content_dir, const std::string& name);
// Forgets every loaded model (tests rewrite their files).
void clear();

}  // namespace model_library
