/*
 * Builds low-poly props in code and returns them as named meshes. A builder sweeps rings of points
 * into a PolyMesh, mostly with Lathe or Loft, may grow further parts out of chosen faces, and
 * passes the result to ToMesh. Faces are chosen by band and column, by nearest centroid or as the
 * newest sides of an extrusion, and their indices stay valid because extruding reuses the face's
 * slot and only appends. Builders that call OrientOutward do so before choosing or extruding
 * faces, since normals and new sides depend on the winding.
 */
#include "tools/models/ModelKit.h"
#include "tools/models/Models.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace tools::models {
namespace {

constexpr float kPi = glm::pi<float>();
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

glm::mat4 Translation(glm::vec3 offset) { return glm::translate(glm::mat4(1.0f), offset); }
glm::mat4 RotationZ(float angle) { return glm::rotate(glm::mat4(1.0f), angle, {0.0f, 0.0f, 1.0f}); }

// The side faces the last extrusion of a quad added, as a list.
std::vector<int> LastSides(const PolyMesh& m) {
    // ExtrudeFace appends one side per edge, so after a quad the four newest faces are its sides:
    // with 30 faces, 26 to 29. Call this before anything else is appended.
    std::vector<int> sides;
    for (int f = static_cast<int>(m.faces.size()) - 4; f < static_cast<int>(m.faces.size()); ++f) sides.push_back(f);
    return sides;
}

// Compares unit normals by dot product; a tie keeps the earlier face. The list must not be empty,
// because its first entry seeds the search.
int MostFacing(const PolyMesh& m, const std::vector<int>& faces, glm::vec3 direction) {
    int best = faces.front();
    for (int f : faces)
        if (glm::dot(m.Normal(f), direction) > glm::dot(m.Normal(best), direction)) best = f;
    return best;
}

// A brilliant cut: culet, pavilion, girdle, crown and table.
GeneratedModel Diamond() {
    PolyMesh m;
    // The zero radius makes the culet one point, while the last ring is capped to give the table.
    // The profile climbs along the outside, so Lathe already winds the faces outward.
    Lathe(m, {{0.0f, 0.0f}, {1.0f, 0.62f}, {1.0f, 0.7f}, {0.58f, 0.98f}}, 8);
    return {"diamond", ToMesh(m, "diamond")};
}

// A sloop heading +X: a lofted hull, a mast, a mainsail and a jib.
GeneratedModel Sailboat() {
    struct Station {
        float x, deck, depth, halfWidth;
    };
    const Station stations[] = {{-1.0f, 0.42f, 0.28f, 0.3f},
                                {-0.5f, 0.4f, 0.38f, 0.4f},
                                {0.1f, 0.4f, 0.42f, 0.42f},
                                {0.6f, 0.43f, 0.36f, 0.32f},
                                {0.95f, 0.48f, 0.26f, 0.14f}};
    std::vector<std::vector<glm::vec3>> rings;
    for (const Station& s : stations) {
        // Five points run from the +Z rail under the keel to the -Z rail. Loft closes the ring, so
        // column 4 of a band joins the two rails and forms the deck.
        rings.push_back({{s.x, s.deck, s.halfWidth},
                         {s.x, s.deck - 0.6f * s.depth, 0.8f * s.halfWidth},
                         {s.x, s.deck - s.depth, 0.0f},
                         {s.x, s.deck - 0.6f * s.depth, -0.8f * s.halfWidth},
                         {s.x, s.deck, -s.halfWidth}});
    }
    rings.push_back({{1.22f, 0.54f, 0.0f}});
    PolyMesh m;
    const Rings r = Loft(m, rings);
    OrientOutward(m);

    // Band 2 spans the stations at x 0.1 and 0.6, so this deck panel is centred at x 0.35.
    const int mast = r.bands[2][4];
    // Moving the corners 84% of the way to the centroid leaves a patch 0.08 long out of 0.5.
    InsetFace(m, mast, 0.84f);
    ExtrudeFace(m, mast,
                Translation({0.0f, 1.55f, 0.0f}) *
                    About(m.Centroid(mast), glm::scale(glm::mat4(1.0f), {0.6f, 1.0f, 0.6f})));
    const std::vector<int> sides = LastSides(m);
    const int aft = MostFacing(m, sides, {-1.0f, 0.0f, 0.0f});
    const int fore = MostFacing(m, sides, {1.0f, 0.0f, 0.0f});
    // The centroid is now the mast's tip, 1.55 above the deck patch, so the foot lies 0.2 above
    // the deck.
    const glm::vec3 foot = m.Centroid(mast) - glm::vec3(0.0f, 1.35f, 0.0f);
    auto sail = [&](int face, float reach, float height) {
        // Squashing about the foot's height keeps the sail's far edge low: with height 0.1, the
        // mast top 1.35 above the foot maps to 0.135 above it. The tall mast side and this short
        // edge give a roughly triangular sail.
        const glm::vec3 pivot(m.Centroid(face).x, foot.y, m.Centroid(face).z);
        const glm::mat4 squash = ScaleAlong(kUp, height) * ScaleAlong({0.0f, 0.0f, 1.0f}, 0.5f);
        ExtrudeFace(m, face, Translation({reach, 0.0f, 0.0f}) * About(pivot, squash));
    };
    sail(aft, -0.9f, 0.1f);
    sail(fore, 0.62f, 0.06f);
    return {"sailboat", ToMesh(m, "sailboat")};
}

// A fir of three tiers on a short trunk.
GeneratedModel Pine() {
    PolyMesh m;
    Lathe(m,
          {{0.1f, 0.0f},
           {0.1f, 0.22f},
           {0.6f, 0.3f},
           {0.2f, 0.62f},
           {0.48f, 0.62f},
           {0.15f, 0.95f},
           {0.36f, 0.95f},
           {0.0f, 1.38f}},
          6);
    return {"pine", ToMesh(m, "pine")};
}

// A crescent moon, opening to +X, with bevelled faces. Each ring is the
// crescent between two circles, narrowed by `inset` on both arcs.
GeneratedModel Moon() {
    auto crescent = [](float z, float inset) {
        const float outer = 1.0f - inset;
        const float inner = 0.82f + inset;
        const float shift = 0.5f;
        // The horns: where the two circles cross.
        const float hx = (outer * outer - inner * inner + shift * shift) / (2.0f * shift);
        const float hy = std::sqrt(outer * outer - hx * hx);
        const float outerFrom = std::atan2(hy, hx);
        const float innerFrom = std::atan2(hy, hx - shift);
        std::vector<glm::vec3> ring;
        ring.emplace_back(hx, hy, z);
        const int outerSteps = 10;
        // The horns are added separately, so both loops leave out their end steps. A ring has 1 +
        // 9 + 1 + 7 = 18 points whatever the inset, and Loft needs equal counts to pair them.
        for (int i = 1; i < outerSteps; ++i) {
            const float a = outerFrom + (2.0f * kPi - 2.0f * outerFrom) * static_cast<float>(i) / outerSteps;
            ring.emplace_back(outer * std::cos(a), outer * std::sin(a), z);
        }
        ring.emplace_back(hx, -hy, z);
        const int innerSteps = 8;
        for (int i = 1; i < innerSteps; ++i) {
            // Runs clockwise from the lower horn round the left of the inner circle to the upper
            // one, so the outline closes without crossing itself.
            const float a = -innerFrom - (2.0f * kPi - 2.0f * innerFrom) * static_cast<float>(i) / innerSteps;
            ring.emplace_back(shift + inner * std::cos(a), inner * std::sin(a), z);
        }
        return ring;
    };
    PolyMesh m;
    Loft(m, {crescent(-0.16f, 0.06f), crescent(0.0f, 0.0f), crescent(0.16f, 0.06f)});
    OrientOutward(m);
    return {"moon", ToMesh(m, "moon")};
}

// A tower mill: square tapering tower, pyramid cap, hub and four sails.
GeneratedModel Windmill() {
    PolyMesh m;
    // Four segments with a 45 degree phase turn the flat sides to the axes, so one column faces +Z
    // for the hub.
    Lathe(m, {{0.5f, 0.0f}, {0.38f, 0.95f}, {0.34f, 1.25f}, {0.46f, 1.25f}, {0.0f, 1.65f}}, 4, kPi / 4.0f);
    OrientOutward(m);
    const int front = m.FaceNearest({0.0f, 1.1f, 0.3f});
    InsetFace(m, front, 0.5f);
    ExtrudeFace(m, front, 0.14f, 0.8f);
    ExtrudeFace(m, front, 0.12f, 1.0f);
    // The list is built once, before the body appends faces, so it keeps naming the four hub
    // sides.
    for (int side : LastSides(m)) {
        const glm::vec3 n = m.Normal(side);
        const glm::vec3 forward(0.0f, 0.0f, 1.0f);
        const glm::vec3 across = glm::normalize(glm::cross(n, forward));
        ExtrudeFace(m, side, 0.12f, 0.7f);
        // Read after the short stem is extruded, so the blade scales about the stem's end: 3.2
        // times wider across, 0.4 times as thick along +Z.
        const glm::vec3 c = m.Centroid(side);
        const glm::mat4 blade = Translation(n * 0.78f) * About(c, ScaleAlong(across, 3.2f) * ScaleAlong(forward, 0.4f));
        ExtrudeFace(m, side, blade);
    }
    return {"windmill", ToMesh(m, "windmill")};
}

// Turns an eight-sided solid. Both end rings have a radius, so base and mouth are capped and the
// inside is not hollow.
GeneratedModel Bottle() {
    PolyMesh m;
    Lathe(m,
          {{0.3f, 0.0f},
           {0.32f, 0.05f},
           {0.32f, 0.85f},
           {0.27f, 1.0f},
           {0.12f, 1.15f},
           {0.11f, 1.42f},
           {0.135f, 1.46f},
           {0.11f, 1.52f}},
          8);
    return {"bottle", ToMesh(m, "bottle")};
}

// Perched, looking +X: a lofted body from tail to beak, folded wings and legs.
GeneratedModel Bird() {
    struct Station {
        float x, y, height, width;
    };
    const Station stations[] = {{-1.0f, 0.62f, 0.03f, 0.14f}, {-0.7f, 0.5f, 0.08f, 0.12f}, {-0.4f, 0.4f, 0.24f, 0.22f},
                                {-0.05f, 0.38f, 0.34f, 0.3f}, {0.3f, 0.46f, 0.3f, 0.26f},  {0.5f, 0.7f, 0.2f, 0.18f},
                                {0.7f, 0.78f, 0.2f, 0.17f},   {0.86f, 0.76f, 0.12f, 0.1f}};
    std::vector<std::vector<glm::vec3>> rings;
    for (const Station& s : stations) {
        std::vector<glm::vec3> ring;
        for (int k = 0; k < 8; ++k) {
            // The offset of 22.5 degrees puts flat panels, not edges, at the top, bottom and
            // sides, which gives each wing a side panel to grow from.
            const float phi = kPi / 8.0f + kPi * static_cast<float>(k) / 4.0f;
            ring.emplace_back(s.x, s.y + s.height * std::cos(phi), s.width * std::sin(phi));
        }
        rings.push_back(std::move(ring));
    }
    rings.push_back({{1.08f, 0.72f, 0.0f}});
    PolyMesh m;
    Loft(m, rings);
    OrientOutward(m);
    for (float side : {1.0f, -1.0f}) {
        const int wing = m.FaceNearest({-0.22f, 0.4f, 0.28f * side});
        const glm::vec3 c = m.Centroid(wing);
        // Stretches the panel along the body, halves its height and shifts it slightly out, back
        // and up, so the wing lies along the flank.
        const glm::mat4 fold = Translation(m.Normal(wing) * 0.06f + glm::vec3(-0.3f, 0.1f, 0.0f)) *
                               About(c, ScaleAlong({1.0f, 0.0f, 0.0f}, 1.4f) * ScaleAlong(kUp, 0.5f));
        ExtrudeFace(m, wing, fold);
    }
    for (float side : {1.0f, -1.0f}) {
        const int leg = m.FaceNearest({0.12f, 0.14f, 0.2f * side});
        InsetFace(m, leg, 0.5f);
        const glm::vec3 c = m.Centroid(leg);
        // Moves straight down instead of along the panel's slanted normal, so the leg hangs
        // vertically.
        ExtrudeFace(m, leg, Translation({0.0f, -0.28f, 0.0f}) * About(c, glm::scale(glm::mat4(1.0f), glm::vec3(0.6f))));
    }
    return {"bird", ToMesh(m, "bird")};
}

// A saguaro: ribbed column with one arm on each side, bent upwards.
GeneratedModel Cactus() {
    PolyMesh m;
    // A phase of minus half a segment centres column 0 on +Z, column 2 on +X and column 6 on -X,
    // which the arm calls rely on.
    const Rings r = Lathe(m,
                          {{0.2f, 0.0f},
                           {0.21f, 0.3f},
                           {0.21f, 0.48f},
                           {0.21f, 0.7f},
                           {0.21f, 0.88f},
                           {0.2f, 1.15f},
                           {0.14f, 1.33f},
                           {0.0f, 1.4f}},
                          8, -kPi / 8.0f);
    OrientOutward(m);
    auto arm = [&](int face, float out, float rise) {
        // Two steps outward, so the upward side chosen next belongs to the outer step and the arm
        // rises clear of the trunk.
        ExtrudeFace(m, face, 0.1f, 1.0f);
        ExtrudeFace(m, face, out, 1.0f);
        const int elbow = MostFacing(m, LastSides(m), kUp);
        ExtrudeFace(m, elbow, rise, 0.9f);
        ExtrudeFace(m, elbow, 0.06f, 0.55f);
    };
    arm(r.bands[1][2], 0.16f, 0.44f);
    arm(r.bands[3][6], 0.14f, 0.3f);
    return {"cactus", ToMesh(m, "cactus")};
}

// A mug with a D-shaped handle on +X.
GeneratedModel Cup() {
    PolyMesh m;
    // The profile goes up the inner wall and down the outside, which winds faces inward until
    // OrientOutward reverses them. The phase centres column 0 on +X, where the handle grows.
    const Rings r = Lathe(m,
                          {{0.0f, 0.12f},
                           {0.36f, 0.12f},
                           {0.38f, 0.92f},
                           {0.44f, 0.92f},
                           {0.44f, 0.72f},
                           {0.44f, 0.58f},
                           {0.43f, 0.34f},
                           {0.43f, 0.2f},
                           {0.42f, 0.0f},
                           {0.0f, 0.0f}},
                          8, 3.0f * kPi / 8.0f);
    OrientOutward(m);
    const int upper = r.bands[4][0];
    const int lower = r.bands[6][0];
    ExtrudeFace(m, upper, 0.14f, 1.0f);
    // Midway between the panel centres at heights 0.65 and 0.27, so a half turn brings the upper
    // end level with the lower panel.
    const glm::vec3 bend(m.Centroid(upper).x, 0.5f * (m.Centroid(upper).y + m.Centroid(lower).y), 0.0f);
    // Three turns of -60 degrees swing the end outward and down until it faces the cup, ready for
    // BridgeFaces.
    for (int step = 0; step < 3; ++step) ExtrudeFace(m, upper, About(bend, RotationZ(-kPi / 3.0f)));
    BridgeFaces(m, upper, lower);
    return {"cup", ToMesh(m, "cup")};
}

// An open umbrella: canopy with a tip, long shaft and a crook handle.
GeneratedModel Umbrella() {
    PolyMesh m;
    // Starts on the axis, so only the shaft's lower end gets a cap, and the handle grows from it.
    const Rings r = Lathe(m,
                          {{0.0f, 1.32f},
                           {0.05f, 1.22f},
                           {0.42f, 1.1f},
                           {0.7f, 0.88f},
                           {0.8f, 0.72f},
                           {0.73f, 0.74f},
                           {0.4f, 1.02f},
                           {0.07f, 1.12f},
                           {0.07f, 0.25f}},
                          8);
    OrientOutward(m);
    const int end = r.endCap;
    const glm::vec3 pivot = m.Centroid(end) + glm::vec3(0.2f, 0.0f, 0.0f);
    // Five turns of 36 degrees make a half circle of radius 0.2; the index names the moving end
    // throughout, so the segments chain.
    for (int step = 0; step < 5; ++step) ExtrudeFace(m, end, About(pivot, RotationZ(kPi / 5.0f)));
    return {"umbrella", ToMesh(m, "umbrella")};
}

// A bell with its hollow open below and a loop knob on top.
GeneratedModel Bell() {
    PolyMesh m;
    // Runs down the hollow to the mouth, then up the outside to the knob. Both ends lie on the
    // axis, so the shell closes without caps.
    Lathe(m,
          {{0.0f, 0.88f},
           {0.3f, 0.84f},
           {0.48f, 0.55f},
           {0.62f, 0.2f},
           {0.82f, 0.03f},
           {0.92f, 0.0f},
           {0.94f, 0.07f},
           {0.7f, 0.25f},
           {0.56f, 0.6f},
           {0.48f, 0.86f},
           {0.3f, 1.0f},
           {0.1f, 1.04f},
           {0.12f, 1.13f},
           {0.0f, 1.2f}},
          8);
    OrientOutward(m);
    return {"bell", ToMesh(m, "bell")};
}

// A chess pawn: base, stem, collar and head.
GeneratedModel Pawn() {
    PolyMesh m;
    Lathe(m,
          {{0.46f, 0.0f},
           {0.48f, 0.07f},
           {0.4f, 0.13f},
           {0.3f, 0.18f},
           {0.22f, 0.3f},
           {0.15f, 0.6f},
           {0.27f, 0.64f},
           {0.27f, 0.69f},
           {0.14f, 0.72f},
           {0.2f, 0.78f},
           {0.26f, 0.9f},
           {0.22f, 1.02f},
           {0.12f, 1.1f},
           {0.0f, 1.13f}},
          8);
    return {"pawn", ToMesh(m, "pawn")};
}

// A ringed planet, tilted: a geodesic ball inside a flat ring that does not touch it.
GeneratedModel Saturn() {
    // Ball and ring are oriented separately because OrientOutward judges total volume: in one
    // mesh, the larger ball would outweigh a reversed ring.
    PolyMesh ball;
    Icosahedron(ball);
    SubdivideTriangles(ball, true);
    OrientOutward(ball);
    PolyMesh ring;
    Lathe(ring, {{1.45f, -0.025f}, {2.05f, -0.025f}, {2.05f, 0.025f}, {1.45f, 0.025f}}, 16, 0.0f, true);
    OrientOutward(ring);
    PolyMesh m;
    m.Append(ball);
    m.Append(ring);
    // The right-hand rotation acts first: about X, then about Z.
    Transform(m, RotationZ(0.4f) * glm::rotate(glm::mat4(1.0f), 0.45f, {1.0f, 0.0f, 0.0f}));
    return {"saturn", ToMesh(m, "saturn")};
}

// Three balls, a top hat, a carrot nose and stick arms.
GeneratedModel Snowman() {
    PolyMesh m;
    const Rings r = Lathe(m,
                          {{0.3f, 0.0f},
                           {0.46f, 0.12f},
                           {0.5f, 0.32f},
                           {0.42f, 0.52f},
                           {0.24f, 0.62f},
                           {0.34f, 0.7f},
                           {0.36f, 0.86f},
                           {0.26f, 0.98f},
                           {0.16f, 1.02f},
                           {0.22f, 1.08f},
                           {0.24f, 1.2f},
                           {0.2f, 1.28f},
                           {0.32f, 1.28f},
                           {0.32f, 1.31f},
                           {0.18f, 1.31f},
                           {0.18f, 1.52f}},
                          8, -kPi / 8.0f);
    OrientOutward(m);
    // Band 9 lies on the head, between heights 1.08 and 1.2, and column 0 faces +Z. Band 5 below
    // is on the middle ball, with columns 2 and 6 facing sideways.
    const int nose = r.bands[9][0];
    PokeFace(m, nose, m.Centroid(nose) + m.Normal(nose) * 0.24f - glm::vec3(0.0f, 0.02f, 0.0f));
    for (int s : {2, 6}) {
        const int arm = r.bands[5][static_cast<std::size_t>(s)];
        ExtrudeFace(m, arm,
                    Translation(m.Normal(arm) * 0.34f + glm::vec3(0.0f, 0.12f, 0.0f)) *
                        About(m.Centroid(arm), glm::scale(glm::mat4(1.0f), glm::vec3(0.25f))));
    }
    return {"snowman", ToMesh(m, "snowman")};
}

} // namespace

std::vector<GeneratedModel> ExplorerPackModels() {
    // The builders are local to this namespace block, so a new model reaches callers only if it is
    // pushed here.
    std::vector<GeneratedModel> models;
    models.push_back(Diamond());
    models.push_back(Sailboat());
    models.push_back(Pine());
    models.push_back(Moon());
    models.push_back(Windmill());
    models.push_back(Bottle());
    models.push_back(Cup());
    models.push_back(Bird());
    models.push_back(Cactus());
    models.push_back(Bell());
    models.push_back(Umbrella());
    models.push_back(Pawn());
    models.push_back(Saturn());
    models.push_back(Snowman());
    return models;
}

} // namespace tools::models
