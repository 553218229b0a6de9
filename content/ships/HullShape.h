#pragma once

#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBuilder.h"

namespace tovira::content {

/// A ship's hull lofted through cross-sections along z (the bow towards +z), flat-shaded:
/// the low-poly boats of the play. Each section is a ring through the deck edge, a painted
/// stripe, the bilge and the keel on each side. The water line is y = 0.
class HullShape {
public:
    struct Section {
        float z = 0.0f;
        float halfBeam = 0.3f;  // at the deck
        float deckY = 0.15f;
        float bilgeHalf = 0.25f;
        float bilgeY = -0.05f;
        float keelHalf = 0.05f;
        float keelY = -0.15f;
    };
    struct Colours {
        engine::Color topside{1, 1, 1, 1};           // deck edge to bilge
        engine::Color stripe{1, 1, 1, 1};            // a band along the topside
        engine::Color bottom{0.7f, 0.15f, 0.1f, 1};  // bilge to keel
        engine::Color deck{0.75f, 0.55f, 0.35f, 1};
        engine::Color transom{1, 1, 1, 1};  // the flat stern
    };

    /// Sections from stern to bow (rising z); a last section of nearly zero beam makes a
    /// pointed bow. Adds the hull to `builder`.
    static void Add(engine::MeshBuilder& builder, const std::vector<Section>& sections,
                    const Colours& colours);
    /// A simple section list: a hull `length` long and `beam` wide with a raised bow and stern.
    static std::vector<Section> Standard(float length, float beam, float freeboard, float sheer,
                                         float bowPoint = 0.3f);
};

}  // namespace tovira::content
