/*
 * Turns closed paths into a triangle list with the GLU tessellator, loaded from the shared library
 * at run time. Paths go in as contours, and GLU answers through callbacks that collect corner
 * indices and any points it creates in a Run. Once the polygon has ended, the corners are checked,
 * flat triangles dropped and the used points renumbered into the result. Failure at any stage is
 * logged and gives an empty list, never a partial one.
 */
#include "Platform/Input/PolygonTessellator.h"

#include <GL/glu.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "Platform/Log/Debug.h"
#include "Platform/SharedLibrary/SharedLibrary.h"

namespace Engine {

namespace {

// One list both declares the function pointers and binds them, so a function added here gets its
// field and its binding together.
#define LUMEKO_GLU_FUNCTIONS(X) \
  X(gluNewTess) X(gluDeleteTess) X(gluTessProperty) X(gluTessNormal) X(gluTessCallback) \
  X(gluTessBeginPolygon) X(gluTessBeginContour) X(gluTessVertex) X(gluTessEndContour) X(gluTessEndPolygon) \
  X(gluErrorString)
struct GluApi {
  LUMEKO_GLU_FUNCTIONS(LUMEKO_LIBRARY_FIELD)
};

const GluApi* Glu() {
  static LazyLibrary<GluApi> glu("libGLU.so.1", [](SharedLibrary& l, GluApi& a) { LUMEKO_GLU_FUNCTIONS(LUMEKO_LIBRARY_BIND) });
  return glu.Get();
}

// One tessellation's state; the callbacks get it as their polygon data. Vertex data handed to GLU
// are indices (as pointer values) into `points`, which never moves while GLU holds them.
struct Run {
  const GluApi* api = nullptr;
  // A deque, because push_back leaves existing elements in place; a vector could reallocate and
  // leave GLU with dangling coordinate pointers.
  std::deque<std::array<GLdouble, 3>> points;  // input points, then crossings from the combine step
  std::vector<int> corners;                    // every three make a triangle
  GLenum error = 0;
  bool outOfMemory = false;
};

void* AsData(std::size_t index) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)); }
std::size_t AsIndex(void* data) { return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(data)); }

void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}  // its presence alone makes the output plain triangles
void GLAPIENTRY OnEnd(void*) {}

// An exception must not unwind through GLU's C frames, so a failed allocation is only flagged here
// and reported after tessellation ends.
void GLAPIENTRY OnVertex(void* vertex, void* polygon) {
  auto* run = static_cast<Run*>(polygon);
  try {
    run->corners.push_back(static_cast<int>(AsIndex(vertex)));
  } catch (...) {
    run->outOfMemory = true;
  }
}

// GLU calls this where contours cross or points merge and needs a vertex there. The new point
// joins the input points, so its index works like any other. After a failed allocation index 0
// merely fills the slot, as the whole result is discarded.
void GLAPIENTRY OnCombine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* polygon) {
  auto* run = static_cast<Run*>(polygon);
  try {
    run->points.push_back({coords[0], coords[1], coords[2]});
    *out = AsData(run->points.size() - 1);
  } catch (...) {
    run->outOfMemory = true;
    *out = AsData(0);
  }
}

void GLAPIENTRY OnError(GLenum error, void* polygon) { static_cast<Run*>(polygon)->error = error; }

// GLU takes callbacks of every kind through one generic pointer type, so the compiler cannot check
// that a signature fits the callback it is registered for.
template <class F>
_GLUfuncptr Callback(F* f) {
  return reinterpret_cast<_GLUfuncptr>(f);
}

}  // namespace

TriangleList PolygonTessellator::FillEvenOdd(const std::vector<std::vector<Vector3>>& paths) {
  TriangleList out;
  const GluApi* api = Glu();
  if (!api) {
    Debug::LogError("PolygonTessellator: libGLU is not available; no triangles made");
    return out;
  }
  GLUtesselator* tess = api->gluNewTess();
  if (!tess) {
    Debug::LogError("PolygonTessellator: no tessellator (out of memory)");
    return out;
  }
  Run run;
  run.api = api;
  // Odd winding fills areas enclosed an odd number of times, so a nested path cuts a hole
  // whichever way it runs.
  api->gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  // All input lies in the z = 0 plane; stating its normal spares GLU from estimating one and fixes
  // the orientation of the triangles.
  api->gluTessNormal(tess, 0, 0, 1);
  api->gluTessCallback(tess, GLU_TESS_BEGIN_DATA, Callback(&OnBegin));
  api->gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, Callback(&OnEdgeFlag));
  api->gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(&OnVertex));
  api->gluTessCallback(tess, GLU_TESS_END_DATA, Callback(&OnEnd));
  api->gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(&OnCombine));
  api->gluTessCallback(tess, GLU_TESS_ERROR_DATA, Callback(&OnError));

  api->gluTessBeginPolygon(tess, &run);
  for (const auto& path : paths) {
    if (path.size() < 3) continue;
    api->gluTessBeginContour(tess);
    for (const Vector3& p : path) {
      // The point is stored first, because GLU receives both the address of the stored coordinates
      // and the index.
      run.points.push_back({p.x, p.y, 0});
      api->gluTessVertex(tess, run.points.back().data(), AsData(run.points.size() - 1));
    }
    api->gluTessEndContour(tess);
  }
  // GLU may hold the coordinate pointers and call back until this returns, so `run` has to outlive
  // it.
  api->gluTessEndPolygon(tess);
  api->gluDeleteTess(tess);

  // Corners only make sense in threes; a remainder is treated as a failure like the flagged ones.
  if (run.error || run.outOfMemory || run.corners.size() % 3) {
    std::string why = run.outOfMemory ? "out of memory"
                      : run.error     ? reinterpret_cast<const char*>(api->gluErrorString(run.error))
                                      : "an unfinished triangle";
    Debug::LogError("PolygonTessellator: the tessellator failed (" + why + "); no triangles made");
    return out;
  }
  // Keep only used points, in the order they are first used, and leave out the zero-area triangles
  // the tessellator makes along collinear points (they cover nothing).
  std::vector<int> remap(run.points.size(), -1);
  auto point = [&](int corner) -> const std::array<GLdouble, 3>& { return run.points[static_cast<std::size_t>(corner)]; };
  // Gives a point its output index on first use and repeats it afterwards: corners 4, 2, 7, 7, 2,
  // 5 become 0, 1, 2, 2, 1, 3, with four vertices stored.
  auto index = [&](int corner) {
    int& to = remap[static_cast<std::size_t>(corner)];
    if (to < 0) {
      to = static_cast<int>(out.vertices.size());
      const auto& p = point(corner);
      out.vertices.push_back({static_cast<float>(p[0]), static_cast<float>(p[1]), 0});
    }
    return to;
  };
  for (std::size_t i = 0; i < run.corners.size(); i += 3) {
    const auto &a = point(run.corners[i]), &b = point(run.corners[i + 1]), &c = point(run.corners[i + 2]);
    // Rounding to float comes before the area test, since a sliver with some area in double can
    // collapse once stored.
    auto f = [](GLdouble v) { return static_cast<double>(static_cast<float>(v)); };  // as the mesh stores them
    // Twice the signed area: (0, 0), (2, 0), (0, 2) gives 4, and points on one line give 0.
    double twice = (f(b[0]) - f(a[0])) * (f(c[1]) - f(a[1])) - (f(b[1]) - f(a[1])) * (f(c[0]) - f(a[0]));
    // Skipped before index() runs, so points used only by flat triangles never reach the vertex
    // list.
    if (twice == 0) continue;
    for (std::size_t k = 0; k < 3; ++k) out.triangles.push_back(index(run.corners[i + k]));
  }
  return out;
}

}  // namespace Engine
