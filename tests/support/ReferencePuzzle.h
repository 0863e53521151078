/*
 * Keeps the puzzle as plain lists of numbers, with vertices and triangles known by their index.
 * MakeConnection draws a line, records it at both ends and moves each triangle on that edge from
 * first to second to complete. RemoveSingleLine and DeleteLinesConnectedToVertex undo this for
 * triangles that are not complete. After each change UpdateCounter works out the labels again from
 * the lists, so the lists must be up to date before it is called.
 */
#pragma once
// The puzzle rules exactly as first written: every query a linear scan over
// plain lists, every line refreshing the counters of every vertex of every
// complete triangle, the face mesh rebuilt whole. Slow on purpose; the game's
// indexed implementation must give the same state after any sequence of play.
#include <algorithm>
#include <string>
#include <vector>

namespace reference {

struct Triangle {
    int x, y, z;
};

// The list connections holds the distinct neighbours in the mesh. A drawn line to a neighbour goes
// into trueConnections and one to any other vertex into falseConnections, on both of its ends.
struct Vertex {
    int id = 0;
    std::vector<int> connections, trueConnections, falseConnections;
    std::string label; // "" once destroyed
    bool retired = false;
};

struct Line {
    int in, out;
};

class Puzzle {
public:
    std::vector<Triangle> triangles;          // records; a triangle is its index here
    // How many edges of a triangle are drawn: three in complete, one in first, two in second. A
    // triangle with no drawn edge is in none of them. Lists are appended to, so complete keeps the
    // order in which triangles were finished.
    std::vector<int> complete, first, second; // triangle indices, in list order
    std::vector<Vertex> vertexes;
    std::vector<Line> lines;
    int faceUpdates = 0;

    // Every index must be below vertexCount, as nothing checks it. One or two indices left over at
    // the end are ignored.
    Puzzle(int vertexCount, const std::vector<int>& indices) {
        for (std::size_t i = 0; i + 2 < indices.size(); i += 3)
            triangles.push_back({indices[i], indices[i + 1], indices[i + 2]});
        vertexes.resize(static_cast<std::size_t>(vertexCount));
        for (int i = 0; i < vertexCount; ++i) {
            vertexes[static_cast<std::size_t>(i)].id = i;
            vertexes[static_cast<std::size_t>(i)].label = "?";
        }
        // Replaces each "?" with a real label. A vertex that no triangle uses has nothing left to
        // connect, so it is closed off at once.
        AssignConnectionsToAllVertexes();
    }

    static bool Has(const std::vector<int>& l, int v) { return std::find(l.begin(), l.end(), v) != l.end(); }
    // Takes out the first match and keeps the order of the rest; a value that isn't there changes
    // nothing.
    static void Remove(std::vector<int>& l, int v) {
        auto it = std::find(l.begin(), l.end(), v);
        if (it != l.end()) l.erase(it);
    }

    // An edge shared by two triangles lists the neighbour twice, so duplicates are dropped and the
    // first-seen order is kept. In a tetrahedron each vertex collects six entries from its three
    // triangles, which leaves three neighbours and the label "3".
    void AssignConnectionsToAllVertexes() {
        for (const Triangle& t : triangles) {
            auto& vx = vertexes[t.x].connections;
            vx.push_back(t.y);
            vx.push_back(t.z);
            auto& vy = vertexes[t.y].connections;
            vy.push_back(t.x);
            vy.push_back(t.z);
            auto& vz = vertexes[t.z].connections;
            vz.push_back(t.y);
            vz.push_back(t.x);
        }
        for (Vertex& v : vertexes) {
            std::vector<int> distinct;
            for (int id : v.connections)
                if (!Has(distinct, id)) distinct.push_back(id);
            v.connections = distinct;
            UpdateCounter(v);
        }
    }

    // Lines still to be drawn at this vertex. A false line uses up a place just as a true one
    // does: three neighbours with one true and one false line give 1.
    int NumberIndicator(const Vertex& v) const {
        return int(v.connections.size()) - int(v.trueConnections.size()) - int(v.falseConnections.size());
    }
    bool InIncompleteTriangle(const Vertex& v) const {
        for (int t : first)
            if (triangles[t].x == v.id || triangles[t].y == v.id || triangles[t].z == v.id) return true;
        for (int t : second)
            if (triangles[t].x == v.id || triangles[t].y == v.id || triangles[t].z == v.id) return true;
        return false;
    }
    // Having every line drawn is not enough. If the edge opposite the vertex is missing, that
    // triangle is still in second, and the vertex stays with the label "0" until the triangle is
    // complete.
    bool ClosedOff(const Vertex& v) const {
        return v.connections.size() == v.trueConnections.size() && v.falseConnections.empty() &&
               !InIncompleteTriangle(v);
    }
    void UpdateCounter(Vertex& v) {
        if (ClosedOff(v)) {
            v.label = "";
            // Set here and not cleared anywhere in this class.
            v.retired = true;
            return;
        }
        v.label = std::to_string(NumberIndicator(v));
    }

    std::vector<int> TrianglesWithThisVertex(int v) const {
        std::vector<int> out;
        for (std::size_t i = 0; i < triangles.size(); ++i)
            if (triangles[i].x == v || triangles[i].y == v || triangles[i].z == v) out.push_back(int(i));
        return out;
    }
    // The triangles that have both vertices, in ascending order: none when the two are not
    // neighbours, usually two for an edge inside a closed mesh. The order decides which of two
    // triangles finished by one line comes first in complete.
    std::vector<int> TriangleInComon(int a, int b) const {
        const std::vector<int> ta = TrianglesWithThisVertex(a), tb = TrianglesWithThisVertex(b);
        std::vector<int> out;
        for (int t : ta)
            if (Has(tb, t)) out.push_back(t);
        return out;
    }
    // Moves each triangle on the edge one step back: second to first, first to no list. The else
    // matters, because a triangle just put into first would otherwise be taken out again at once.
    // Complete triangles stay as they are.
    void RemoveFromTriangleCompletionLists(const Vertex& v, int i) {
        for (int t : TriangleInComon(v.id, i)) {
            if (Has(second, t)) {
                first.push_back(t);
                Remove(second, t);
            } else if (Has(first, t)) {
                Remove(first, t);
            }
        }
    }
    // Neighbours joined to v by a true line that is not an edge of any complete triangle. These
    // are the true lines that may still be removed.
    std::vector<int> AdjacentNotInComplete(const Vertex& v) const {
        std::vector<int> out;
        for (int n : v.trueConnections) {
            bool inComplete = false;
            for (int t : complete) {
                const Triangle& tr = triangles[t];
                const bool hasN = tr.x == n || tr.y == n || tr.z == n;
                const bool hasV = tr.x == v.id || tr.y == v.id || tr.z == v.id;
                if (hasN && hasV) inComplete = true;
            }
            if (!inComplete) out.push_back(n);
        }
        return out;
    }
    void GetLineForRemoval(int a, int b) {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if ((lines[i].in == a && lines[i].out == b) || (lines[i].in == b && lines[i].out == a)) found.push_back(i);
        // The indices were gathered in ascending order and are erased from the highest down, so
        // the ones still to come stay valid.
        for (std::size_t k = found.size(); k-- > 0;) lines.erase(lines.begin() + long(found[k]));
    }
    // Removes the false lines of a vertex and those true lines that no complete triangle holds.
    // Both loops run over a copy, because their bodies erase from the lists the copy was made
    // from.
    void DeleteLinesConnectedToVertex(int id) {
        Vertex& v = vertexes[id];
        std::vector<int> l = AdjacentNotInComplete(v);
        for (int n : l) {
            Remove(vertexes[n].trueConnections, v.id);
            UpdateCounter(vertexes[n]);
            GetLineForRemoval(v.id, n);
            RemoveFromTriangleCompletionLists(v, n);
            Remove(v.trueConnections, n);
        }
        l = v.falseConnections;
        // No triangle has to step back here: a false line joins two vertices that share none.
        for (int n : l) {
            Remove(v.falseConnections, n);
            Remove(vertexes[n].falseConnections, v.id);
            UpdateCounter(vertexes[n]);
            GetLineForRemoval(v.id, n);
        }
        UpdateCounter(v);
    }
    // A line is locked as soon as one complete triangle contains both of its ends.
    bool IsLineSelecteable(const Line& line) const {
        for (int t : complete) {
            const Triangle& tr = triangles[t];
            const bool a = tr.x == line.in || tr.y == line.in || tr.z == line.in;
            const bool b = tr.x == line.out || tr.y == line.out || tr.z == line.out;
            if (a && b) return false;
        }
        return true;
    }
    // Suits lines that IsLineSelecteable accepts, since a complete triangle would not step back.
    // The index must be valid, and the line is copied because its entry is erased at the end.
    void RemoveSingleLine(std::size_t index) {
        const Line line = lines[index];
        Vertex& in = vertexes[line.in];
        Vertex& out = vertexes[line.out];
        if (Has(in.trueConnections, out.id)) {
            Remove(in.trueConnections, out.id);
            Remove(out.trueConnections, in.id);
        } else if (Has(in.falseConnections, out.id)) {
            Remove(in.falseConnections, out.id);
            Remove(out.falseConnections, in.id);
        }
        UpdateCounter(in);
        UpdateCounter(out);
        // Does nothing for a false line, whose ends have no triangle in common.
        RemoveFromTriangleCompletionLists(in, out.id);
        lines.erase(lines.begin() + long(index));
    }
    // Refuses a line when either end has no place left, when the two are already joined in either
    // way, or when both ends are the same vertex. A refusal changes nothing.
    bool MakeConnection(int a, int b) {
        Vertex& in = vertexes[a];
        Vertex& out = vertexes[b];
        if (NumberIndicator(in) == 0) return false;
        if (Has(in.falseConnections, out.id) || Has(in.trueConnections, out.id) || a == b) return false;
        if (NumberIndicator(out) != 0) {
            const std::vector<int> shared = TriangleInComon(a, b);
            // No common triangle means the two are not neighbours. The wrong line is still drawn
            // and lowers the counter at both ends until it is removed.
            if (shared.empty()) {
                lines.push_back({a, b});
                in.falseConnections.push_back(b);
                out.falseConnections.push_back(a);
                UpdateCounter(in);
                UpdateCounter(out);
                return true;
            }
            // Each triangle on the edge moves forward by one step only, which is why the lists are
            // tested from second downwards. When both triangles on an edge were in second, this
            // one line completes both and faceUpdates rises by two.
            for (int t : shared) {
                if (Has(second, t)) {
                    complete.push_back(t);
                    Remove(second, t);
                    ++faceUpdates;
                } else if (Has(first, t)) {
                    second.push_back(t);
                    Remove(first, t);
                } else {
                    first.push_back(t);
                }
            }
            lines.push_back({a, b});
            in.trueConnections.push_back(b);
            out.trueConnections.push_back(a);
            UpdateCounter(in);
            UpdateCounter(out);
            // Completing a triangle can close off its third vertex, which is not an end of this
            // line. If that vertex already had all its lines and was only waiting for the opposite
            // edge, it would keep the label "0" without this pass.
            for (int t : complete) {
                UpdateCounter(vertexes[triangles[t].x]);
                UpdateCounter(vertexes[triangles[t].y]);
                UpdateCounter(vertexes[triangles[t].z]);
            }
            return true;
        }
        return false;
    }
    // The face mesh as rebuilt whole: three corners per complete triangle.
    std::vector<int> FaceCorners() const {
        // The corners follow the order in which triangles were completed, and each triangle keeps
        // the corner order of the index list.
        std::vector<int> out;
        for (int t : complete) {
            out.push_back(triangles[t].x);
            out.push_back(triangles[t].y);
            out.push_back(triangles[t].z);
        }
        return out;
    }
};

} // namespace reference
