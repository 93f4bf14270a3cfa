#!/usr/bin/env bash
# The build's version (cmake/LanternWiseBuildVersion.cmake) on a made-up repository:
# each commit's version orders after the one before it (on the same day and across
# midnight), a tagged release is the plain release version and orders before its
# snapshots and after the last release's, a tree git does not give (an export, a folder
# inside another repository) is the plain release version, and a build configures again
# when HEAD moves, so its version follows the commit.
# Usage: package_version.sh SOURCE_DIR
set -u
module=$(cd "$1" && pwd)/cmake/LanternWiseBuildVersion.cmake
for tool in git cmake dpkg; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing: run scripts/install-deps --test"; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/lw-version.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
version_of() { # version_of DIR [RELEASE]
  cmake -DSOURCE_DIR="$1" -DRELEASE="${2:-1.0.0}" -P "$module"
}
orders_after() { # orders_after NEW OLD
  echo "$2 < $1"
  dpkg --compare-versions "$1" gt "$2" || fail "$1 does not order after $2"
}
repo=$work/repo
git init -q "$repo"
git -C "$repo" config user.email dev@example.test
git -C "$repo" config user.name Dev
commit_at() { # commit_at DATE MESSAGE
  GIT_COMMITTER_DATE=$1 GIT_AUTHOR_DATE=$1 git -C "$repo" commit -q --allow-empty -m "$2"
}

commit_at 2026-12-17T23:59:00Z one
first=$(version_of "$repo")
hash=$(git -C "$repo" log -1 --abbrev=7 --format=%h)
[ "$first" = "1.0.0+git20261217.1.$hash" ] || fail "the first commit's version is $first, not 1.0.0+git20261217.1.$hash"
commit_at 2026-12-17T23:59:30Z two
same_day=$(version_of "$repo")
orders_after "$same_day" "$first"
commit_at 2026-12-18T00:00:10Z three
next_day=$(version_of "$repo")
orders_after "$next_day" "$same_day"
# Every build so far was 1.0.0-1: a snapshot upgrades it.
orders_after "$next_day-1" 1.0.0-1

# A tagged release, a snapshot after it, the next release.
git -C "$repo" tag v1.0.0
release=$(version_of "$repo")
[ "$release" = 1.0.0 ] || fail "the tagged release is $release, not 1.0.0"
commit_at 2026-12-19T08:00:00Z four
after_release=$(version_of "$repo")
orders_after "$after_release" "$release"
commit_at 2026-12-20T08:00:00Z "five: release 1.1.0"
git -C "$repo" tag v1.1.0
next_release=$(version_of "$repo" 1.1.0)
[ "$next_release" = 1.1.0 ] || fail "the tagged release 1.1.0 is $next_release"
orders_after "$next_release" "$after_release"

# No history of its own: the plain release version.
mkdir -p "$work/export" "$repo/inside"
for tree in "$work/export" "$repo/inside"; do
  plain=$(version_of "$tree")
  [ "$plain" = 1.0.0 ] || fail "the tree $tree without a history of its own is $plain, not 1.0.0"
done

# A configured build follows a new commit at its next build.
cat >"$repo/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(VersionProbe VERSION 1.1.0 LANGUAGES NONE)
include($module)
file(WRITE \${CMAKE_BINARY_DIR}/version.txt \${LW_BUILD_VERSION})
CMAKE
cmake -S "$repo" -B "$work/build" -G Ninja >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "configure"; }
grep -F "Build version: 1.1.0 (the release tag v1.1.0" "$work/configure.log" || fail "configure does not state the version"
commit_at 2026-12-21T08:00:00Z six
cmake --build "$work/build" >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build"; }
rebuilt=$(cat "$work/build/version.txt")
orders_after "$rebuilt" "$next_release"
[ "$rebuilt" = "$(version_of "$repo" 1.1.0)" ] || fail "the build after a commit has version $rebuilt"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
