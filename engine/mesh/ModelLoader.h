#pragma once
// Reading and writing model files.
//
// LoadModel reads every triangle of a file into one mesh, positions and
// triangle indices only, without welding (see Weld.h; a game model goes
// through PrepareGameModel). It never throws: a file that cannot be used
// gives an error text that names the file and the fault, and no mesh.
//
// glTF 2.0 (.gltf with external or data: buffers, .glb): the scene's nodes
// are drawn in node order, depth first (the default scene, else scene 0,
// else every node that is no other's child), each with its transform (matrix
// or translation/rotation/scale) composed through its parents. Every
// primitive of a drawn mesh is appended: triangle lists, strips and fans
// become triangle lists; points and lines are skipped with a warning. Index
// accessors may be unsigned byte, short or int; a primitive without indices
// uses its vertices in order. Positions must be float VEC3. Byte strides and
// sparse accessors are honoured; every read is checked against its buffer.
// The mesh is named after the first drawn glTF mesh that has a name, else
// the file.
//
// OBJ: every shape's faces, triangulated, in file order, over the file's
// vertex list (so shared vertices stay shared). Points and lines are ignored.
// The mesh is named after the file.
//
// Errors: a missing or unreadable file, an unknown extension, a file that
// does not parse, data out of its buffer's bounds, an index naming no
// vertex, a NaN or infinite position, no vertices, or no triangles.
#include "engine/mesh/Mesh.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct ModelLoadResult {
    std::optional<Mesh> mesh;          // set exactly when the load succeeded
    std::string error;                 // set exactly when it failed; names the file
    std::vector<std::string> warnings; // each names the file

    explicit operator bool() const { return mesh.has_value(); }
};

// Chooses the format by extension, ignoring case: .gltf, .glb or .obj.
ModelLoadResult LoadModel(const std::filesystem::path& file);

// Writes `mesh` as glTF 2.0, one node, mesh and triangle-list primitive with
// float positions and 32-bit indices: a .gltf file with its buffer embedded
// as a data: URI, or a binary .glb, by extension. LoadModel reads it back
// with the same positions, indices and name. False, with the reason in
// `error` if given, when the mesh is unfit (no vertices or triangles, an
// index naming no vertex, a non-finite position, a partial triangle), the
// extension is neither, or the file cannot be written.
bool SaveGltf(const Mesh& mesh, const std::filesystem::path& file, std::string* error = nullptr);

} // namespace eng
