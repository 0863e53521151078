/*
 * Builds the starter pack's puzzle objects, one function per object. Each starts a fresh PolyMesh
 * from a kit shape, may edit it, and hands it to ToMesh, whose default Finish centres and sizes
 * the result, so the dimensions here matter only relative to each other. Edits pick faces through
 * the Rings a shape returns or by FaceNearest, and rely on an edited face keeping its index. Where
 * a later step needs a position from before an edit, it is read first.
 */
#include "tools/models/ModelKit.h"
#include "tools/models/Models.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace tools::models {
namespace {

constexpr float kPi = glm::pi<float>();

GeneratedModel Gem() {
    PolyMesh m;
    Octahedron(m);
    // The scale factors are all positive, so the winding is not turned inside out.
    Transform(m, glm::scale(glm::mat4(1.0f), {0.62f, 1.0f, 0.62f}));
    return {"gem", ToMesh(m, "gem")};
}

// A ridge tent whose front is pulled in to an entrance.
GeneratedModel Tent() {
    PolyMesh m;
    const Rings r = ExtrudeOutline(m, {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.1f}}, {{-0.95f, 1.0f}, {0.95f, 1.0f}});
    // The last layer is the front, so endCap is the triangle at z = 0.95. The apex at z = 0.62
    // lies 0.33 behind it, which makes the fan of triangles a hollow.
    PokeFace(m, r.endCap, {0.0f, 0.32f, 0.62f});
    return {"tent", ToMesh(m, "tent")};
}

GeneratedModel Star() {
    std::vector<glm::vec2> outline;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting straight up. Even ones are tips and odd ones are
        // notches: i = 0 is (0, 1), i = 1 lies at 126 degrees with radius 0.45.
        const float angle = kPi / 2.0f + kPi * static_cast<float>(i) / 5.0f;
        const float radius = i % 2 == 0 ? 1.0f : 0.45f;
        outline.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    PolyMesh m;
    // Both outer layers shrink to a point, so there are no flat caps: the facets slope from the
    // full outline at z = 0 to a peak on either side.
    ExtrudeOutline(m, outline, {{-0.28f, 0.0f}, {0.0f, 1.0f}, {0.28f, 0.0f}});
    return {"star", ToMesh(m, "star")};
}

// A quartz point: a six-sided column under a pyramid.
GeneratedModel Crystal() {
    PolyMesh m;
    Lathe(m, {{0.3f, 0.0f}, {0.34f, 0.95f}, {0.0f, 1.35f}}, 6);
    // Leans the point about 10 degrees towards -X. Sizing comes afterwards and so measures the
    // tilted shape.
    Transform(m, glm::rotate(glm::mat4(1.0f), 0.18f, {0.0f, 0.0f, 1.0f}));
    return {"crystal", ToMesh(m, "crystal")};
}

GeneratedModel Heart() {
    // The classic heart curve, from the notch at the top round the right lobe
    // to the tip, reversed so that it runs counter-clockwise.
    std::vector<glm::vec2> outline;
    // Counting down reverses the curve, and i % 16 makes the first t exactly 0. That point is the
    // notch, y = (13 - 5 - 2 - 1) / 16 = 0.3125; i = 12 is the left edge at x = -1, and i = 8 the
    // tip at y = -17 / 16.
    for (int i = 16; i > 0; --i) {
        const float t = 2.0f * kPi * static_cast<float>(i % 16) / 16.0f;
        const float x = 16.0f * std::pow(std::sin(t), 3.0f);
        const float y = 13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
        outline.emplace_back(x / 16.0f, y / 16.0f);
    }
    PolyMesh m;
    // The scale 0 layers collapse onto the given centre, so the front and back peaks sit at y =
    // -0.1, below the notch.
    ExtrudeOutline(m, outline, {{-0.42f, 0.0f}, {0.0f, 1.0f}, {0.42f, 0.0f}}, {0.0f, -0.1f});
    return {"heart", ToMesh(m, "heart")};
}

// A gabled house with a chimney standing on the right-hand roof slope.
GeneratedModel House() {
    PolyMesh m;
    ExtrudeOutline(m, {{-1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.65f}, {-1.0f, 1.0f}},
                   {{-0.85f, 1.0f}, {0.85f, 1.0f}});
    // The right slope runs from (1, 1) to (0, 1.65), so its centroid is (0.5, 1.325, 0), next to
    // this point.
    const int roof = m.FaceNearest({0.5f, 1.33f, 0.0f});
    InsetQuad(m, roof, 0.22f, 0.48f, 0.2f, 0.42f);
    // Moving straight up, not along the roof normal, keeps the chimney walls vertical. The cap
    // still has the slope of the roof.
    ExtrudeFace(m, roof, glm::translate(glm::mat4(1.0f), {0.0f, 0.62f, 0.0f}));
    float top = 0.0f;
    // Levels the cap by raising its corners to the highest one. Only y changes, so the walls stay
    // vertical. The index still names the cap after the extrusion.
    for (int v : m.faces[static_cast<std::size_t>(roof)])
        top = std::max(top, m.vertices[static_cast<std::size_t>(v)].y);
    for (int v : m.faces[static_cast<std::size_t>(roof)]) m.vertices[static_cast<std::size_t>(v)].y = top;
    return {"house", ToMesh(m, "house")};
}

// Upright, point up: eraser, ferrule, painted body, sharpened wood and lead.
GeneratedModel Pencil() {
    PolyMesh m;
    // The first ring is capped with a hexagon and the last point is a pole, so the surface is
    // closed at both ends.
    Lathe(m, {{0.17f, 0.0f}, {0.17f, 0.13f}, {0.2f, 0.16f}, {0.2f, 0.3f}, {0.18f, 1.0f}, {0.06f, 1.2f}, {0.0f, 1.28f}},
          6);
    return {"pencil", ToMesh(m, "pencil")};
}

GeneratedModel Mushroom() {
    PolyMesh m;
    // The jump from radius 0.14 to 0.5 over only 0.04 of height forms the nearly flat underside of
    // the cap. At 1.28 across against 1.04 high, the width decides the final scale.
    Lathe(m,
          {{0.17f, 0.0f}, {0.14f, 0.42f}, {0.5f, 0.46f}, {0.64f, 0.56f}, {0.56f, 0.8f}, {0.32f, 0.98f}, {0.0f, 1.04f}},
          8);
    return {"mushroom", ToMesh(m, "mushroom")};
}

// A broadleaf tree: a short trunk under a rounded crown.
GeneratedModel Tree() {
    PolyMesh m;
    Lathe(m,
          {{0.12f, 0.0f},
           {0.1f, 0.45f},
           {0.42f, 0.6f},
           {0.6f, 0.88f},
           {0.62f, 1.18f},
           {0.5f, 1.46f},
           {0.26f, 1.64f},
           {0.0f, 1.7f}},
          7);
    return {"tree", ToMesh(m, "tree")};
}

// Swims along +X, its flank to the player: a lofted body, a forked tail and
// a dorsal fin.
GeneratedModel Fish() {
    struct Station {
        float x, y, height, width;
    };
    const Station stations[] = {{0.78f, 0.02f, 0.22f, 0.12f}, {0.45f, 0.04f, 0.4f, 0.2f},
                                {0.05f, 0.03f, 0.4f, 0.19f},  {-0.35f, 0.02f, 0.24f, 0.11f},
                                {-0.62f, 0.0f, 0.08f, 0.05f}, {-0.78f, 0.0f, 0.3f, 0.035f}};
    std::vector<std::vector<glm::vec3>> rings;
    // A single vertex is a pole, which closes the nose to a point.
    rings.push_back({{1.0f, 0.0f, 0.0f}});
    auto ring = [](float x, float y, float height, float width, float fork) {
        std::vector<glm::vec3> points;
        for (int k = 0; k < 8; ++k) {
            // The half step of 22.5 degrees puts two points level at the top of the ring, so the
            // body has a flat strip along its back for the fin to grow from.
            const float phi = kPi / 8.0f + kPi * static_cast<float>(k) / 4.0f;
            const float c = std::cos(phi);
            // The fork pulls points back by the square of the cosine, so the upper and lower ones
            // move most: with 0.22 they shift by about 0.19, those near the middle by about 0.03.
            points.emplace_back(x - fork * c * c, y + height * c, width * std::sin(phi));
        }
        return points;
    };
    for (const Station& s : stations) rings.push_back(ring(s.x, s.y, s.height, s.width, 0.0f));
    rings.push_back(ring(-0.96f, 0.0f, 0.52f, 0.02f, 0.22f));
    PolyMesh m;
    Loft(m, rings);
    OrientOutward(m);
    // Finds the top quad between the stations at x = 0.45 and x = 0.05, whose centroid is near
    // (0.25, 0.40, 0).
    const int top = m.FaceNearest({0.25f, 0.45f, 0.0f});
    const glm::vec3 c = m.Centroid(top);
    glm::mat4 fin = glm::translate(glm::mat4(1.0f), {-0.16f, 0.28f, 0.0f});
    // The rightmost factor acts first: the cap shrinks about its own centroid, then moves. In the
    // other order the backward shift of 0.16 would shrink to 0.072 as well.
    fin = fin * About(c, ScaleAlong({1.0f, 0.0f, 0.0f}, 0.45f) * ScaleAlong({0.0f, 0.0f, 1.0f}, 0.4f));
    ExtrudeFace(m, top, fin);
    return {"fish", ToMesh(m, "fish")};
}

// An apple with a stem and one leaf.
GeneratedModel Apple() {
    PolyMesh m;
    const Rings r = Lathe(m,
                          {{0.0f, 0.1f},
                           {0.22f, 0.0f},
                           {0.46f, 0.08f},
                           {0.6f, 0.3f},
                           {0.63f, 0.58f},
                           {0.55f, 0.82f},
                           {0.34f, 0.95f},
                           {0.14f, 0.9f}},
                          8);
    OrientOutward(m);
    const int top = r.endCap;
    // Leaves an inner octagon of radius 0.14 * 0.4 = 0.056 for the stem, framed by quads, one of
    // which becomes the leaf.
    InsetFace(m, top, 0.6f);
    // Look this up before the stem is extruded, because that lifts the centroid of the top face by
    // 0.26 and the search would start from there.
    const int leaf = m.FaceNearest(m.Centroid(top) + glm::vec3(0.1f, 0.0f, 0.0f));
    glm::mat4 stem = glm::translate(glm::mat4(1.0f), {-0.03f, 0.26f, 0.0f});
    stem = stem * About(m.Centroid(top), glm::scale(glm::mat4(1.0f), glm::vec3(0.7f)));
    ExtrudeFace(m, top, stem);
    const glm::vec3 c = m.Centroid(leaf);
    glm::mat4 blade = glm::translate(glm::mat4(1.0f), {0.26f, 0.14f, 0.0f});
    blade = blade * About(c, ScaleAlong({0.0f, 0.0f, 1.0f}, 1.8f) * ScaleAlong({0.0f, 1.0f, 0.0f}, 0.3f));
    ExtrudeFace(m, leaf, blade);
    return {"apple", ToMesh(m, "apple")};
}

// Nose cone, body and nozzle, standing on four swept fins.
GeneratedModel Rocket() {
    PolyMesh m;
    const Rings r = Lathe(m,
                          {{0.15f, 0.0f},
                           {0.2f, 0.1f},
                           {0.27f, 0.2f},
                           {0.3f, 0.55f},
                           {0.3f, 0.95f},
                           {0.25f, 1.25f},
                           {0.13f, 1.5f},
                           {0.0f, 1.62f}},
                          8, -kPi / 8.0f);
    // The fins are pushed out along face normals, so these must point outward first.
    OrientOutward(m);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // The phase of -22.5 degrees centres faces, not corners, on the X and Z axes, and every second
    // one gets a fin. Extruding one face leaves the other indices in r.bands valid.
    for (int s = 0; s < 8; s += 2) {
        const int face = r.bands[2][static_cast<std::size_t>(s)];
        const glm::vec3 c = m.Centroid(face);
        const glm::vec3 n = m.Normal(face);
        // The face leans slightly, so the cross product is shorter than 1, while ScaleAlong needs
        // a unit vector. A side face never points straight up, so it is not zero.
        const glm::vec3 across = glm::normalize(glm::cross(up, n));
        glm::mat4 fin = glm::translate(glm::mat4(1.0f), n * 0.32f + glm::vec3(0.0f, -0.18f, 0.0f));
        fin = fin * About(c, ScaleAlong(across, 0.22f) * ScaleAlong(up, 0.55f));
        ExtrudeFace(m, face, fin);
    }
    return {"rocket", ToMesh(m, "rocket")};
}

// Plinth, tapering tower, gallery, lantern room and domed roof.
GeneratedModel Lighthouse() {
    PolyMesh m;
    // Two points share the height 1.3, which makes the gallery deck a level ring between radii
    // 0.38 and 0.22.
    Lathe(m,
          {{0.44f, 0.0f},
           {0.44f, 0.1f},
           {0.34f, 0.16f},
           {0.27f, 1.2f},
           {0.38f, 1.24f},
           {0.38f, 1.3f},
           {0.22f, 1.3f},
           {0.22f, 1.56f},
           {0.28f, 1.6f},
           {0.1f, 1.78f},
           {0.0f, 1.86f}},
          8);
    return {"lighthouse", ToMesh(m, "lighthouse")};
}

} // namespace

// This order, not that of the definitions above, reaches the model list: the rocket comes before
// the apple.
std::vector<GeneratedModel> StarterPackModels() {
    std::vector<GeneratedModel> models;
    models.push_back(Gem());
    models.push_back(Tent());
    models.push_back(Star());
    models.push_back(Crystal());
    models.push_back(Heart());
    models.push_back(House());
    models.push_back(Pencil());
    models.push_back(Mushroom());
    models.push_back(Tree());
    models.push_back(Fish());
    models.push_back(Rocket());
    models.push_back(Apple());
    models.push_back(Lighthouse());
    return models;
}

} // namespace tools::models
