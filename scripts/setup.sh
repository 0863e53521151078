#!/usr/bin/env bash
# Installs the Debian packages the game builds on, when any is missing.
#   scripts/setup.sh [EXTRA_PACKAGE...]   also installs the extra packages
#                                         (clang for the clang build and fuzzing)
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config clang-format
  libsdl2-dev libegl-dev libgl-dev libopengl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libepoxy-dev
  libstb-dev fonts-dejavu-core libopenal-dev libsndfile1-dev libfluidsynth-dev timgm6mb-soundfont
  libtinygltf-dev libtinyobjloader-dev libmeshoptimizer-dev nlohmann-json3-dev libglm-dev
  libsqlite3-dev libbullet-dev libgtest-dev libgmock-dev libbenchmark-dev
  "$@"
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  SUDO=""
  if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
