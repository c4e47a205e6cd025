#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

struct ModelData;

// Draws a glTF model ("props/shelf" is content/models/props/shelf.glb) with
// its object's transform and the model's own materials. A model that cannot
// be loaded draws nothing and is reported once.
class ModelRenderer : public Component {
public:
    std::string model;
    // Multiplies every material's base colour: one model in several paints.
    Color color{1, 1, 1, 1};
    // A skinned model's joint matrices, bind pose to posed, set by the
    // Animator that poses it; empty draws the bind pose.
    std::vector<glm::mat4> palette;

    // The model, loaded on first use; null when it cannot be.
    std::shared_ptr<const ModelData> data() const;
    // World bounds (min, max) of the model as drawn; the object's position
    // alone when it has none.
    std::pair<vec3, vec3> bounds() const;

protected:
    void on_activate() override;
    void on_deactivate() override;

private:
    mutable std::shared_ptr<const ModelData> data_;
    mutable std::string loaded_;
    mutable bool tried_ = false;
};
BOOST_DESCRIBE_STRUCT(ModelRenderer, (Component), (model, color))
