#include <cmath>

#include "kit/draw3d/render3d.h"

namespace kit::detail {
namespace {

// How far past the screen edges geometry may reach before it is cut; the
// software rasteriser works in ints and must not see huge coordinates.
constexpr double GuardBand = 256.0;
// A segment mapped linearly may stray this far (pixels) from the true perspective.
constexpr double MaxAffineError = 0.75;
constexpr double MinSplitLength = 2.0;
constexpr int MaxSplitDepth = 24;

// A plane a*x + b*y + c*z + d >= 0 of view space that keeps what is inside.
struct ClipPlane {
  double a, b, c, d;
};

constexpr int PlaneCount = 6;

void ViewPlanes(const Camera3D& camera, ClipPlane planes[PlaneCount]) {
  // The screen is centred on the view axis, so each band edge lies
  // centre + band away from it.
  const double f = camera.focal;
  const double across = camera.centreX + GuardBand;
  const double down = camera.centreY + GuardBand;
  planes[0] = {0, 0, 1, -camera.nearZ};
  planes[1] = {0, 0, -1, camera.farZ};
  planes[2] = {f, 0, across, 0};   // screen x >= -band
  planes[3] = {-f, 0, across, 0};  // screen x <= width + band
  planes[4] = {0, -f, down, 0};    // screen y >= -band
  planes[5] = {0, f, down, 0};     // screen y <= height + band
}

double Distance(const ClipPlane& plane, const ViewPoint& p) {
  return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}

ViewPoint Between(const ViewPoint& p, const ViewPoint& q, double t) {
  ViewPoint r;
  r.x = p.x + (q.x - p.x) * t;
  r.y = p.y + (q.y - p.y) * t;
  r.z = p.z + (q.z - p.z) * t;
  r.u = static_cast<float>(p.u + (q.u - p.u) * t);
  r.v = static_cast<float>(p.v + (q.v - p.v) * t);
  return r;
}

ViewPoint Midpoint(const ViewPoint& p, const ViewPoint& q) {
  ViewPoint r;
  r.x = (p.x + q.x) * 0.5;
  r.y = (p.y + q.y) * 0.5;
  r.z = (p.z + q.z) * 0.5;
  r.u = (p.u + q.u) * 0.5f;
  r.v = (p.v + q.v) * 0.5f;
  return r;
}

int ClipAgainst(const ClipPlane& plane, const ViewPoint* in, int count, ViewPoint* out) {
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const ViewPoint& p = in[i];
    const ViewPoint& q = in[(i + 1) % count];
    const double dp = Distance(plane, p);
    const double dq = Distance(plane, q);
    if (dp >= 0) out[written++] = p;
    if ((dp >= 0) != (dq >= 0)) out[written++] = Between(p, q, dp / (dp - dq));
  }
  return written;
}

// Screen-space error of mapping a segment linearly instead of in perspective:
// the screen midpoint shows the point at t = zp / (zp + zq) instead of t = 1/2.
bool EdgeNeedsSplit(const Camera3D& camera, const ViewPoint& p, const ViewPoint& q,
                    double& length) {
  double px, py, qx, qy;
  ProjectToScreen(camera, p, px, py);
  ProjectToScreen(camera, q, qx, qy);
  const double dx = qx - px;
  const double dy = qy - py;
  // Not std::hypot: C libraries round it differently, and every build draws alike.
  length = std::sqrt(dx * dx + dy * dy);
  if (length < MinSplitLength) return false;
  const double error = length * std::fabs(q.z - p.z) / (2.0 * (p.z + q.z));
  return error > MaxAffineError;
}

void Tessellate(const Camera3D& camera, const ViewPoint& a, const ViewPoint& b, const ViewPoint& c,
                int depth, std::vector<ViewPoint>& out) {
  double lengths[3];
  const bool split[3] = {EdgeNeedsSplit(camera, a, b, lengths[0]),
                         EdgeNeedsSplit(camera, b, c, lengths[1]),
                         EdgeNeedsSplit(camera, c, a, lengths[2])};
  int longest = -1;
  for (int i = 0; i < 3; ++i) {
    if (split[i] && (longest < 0 || lengths[i] > lengths[longest])) longest = i;
  }
  if (longest < 0 || depth >= MaxSplitDepth) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
    return;
  }
  // Halve the worst edge; each edge is judged by its own ends alone, so the
  // neighbour across it halves it at the same point.
  if (longest == 0) {
    const ViewPoint m = Midpoint(a, b);
    Tessellate(camera, a, m, c, depth + 1, out);
    Tessellate(camera, m, b, c, depth + 1, out);
  } else if (longest == 1) {
    const ViewPoint m = Midpoint(b, c);
    Tessellate(camera, a, b, m, depth + 1, out);
    Tessellate(camera, a, m, c, depth + 1, out);
  } else {
    const ViewPoint m = Midpoint(c, a);
    Tessellate(camera, a, b, m, depth + 1, out);
    Tessellate(camera, m, b, c, depth + 1, out);
  }
}

}  // namespace

int ClipToView(const Camera3D& camera, const ViewPoint* corners, int count, ViewPoint* out) {
  ClipPlane planes[PlaneCount];
  ViewPlanes(camera, planes);
  // Each plane adds at most one corner to a convex polygon.
  ViewPoint buffers[2][MaxClippedCorners + PlaneCount];
  int current = count;
  for (int i = 0; i < count; ++i) buffers[0][i] = corners[i];
  int source = 0;
  for (const ClipPlane& plane : planes) {
    current = ClipAgainst(plane, buffers[source], current, buffers[1 - source]);
    source = 1 - source;
    if (current < 3) return 0;
  }
  for (int i = 0; i < current; ++i) out[i] = buffers[source][i];
  return current;
}

bool ClipSegmentToView(const Camera3D& camera, ViewPoint& from, ViewPoint& to) {
  ClipPlane planes[PlaneCount];
  ViewPlanes(camera, planes);
  for (const ClipPlane& plane : planes) {
    const double df = Distance(plane, from);
    const double dt = Distance(plane, to);
    if (df < 0 && dt < 0) return false;
    if (df < 0) {
      from = Between(from, to, df / (df - dt));
    } else if (dt < 0) {
      to = Between(from, to, df / (df - dt));
    }
  }
  return true;
}

void TessellateForScreen(const Camera3D& camera, const ViewPoint& a, const ViewPoint& b,
                         const ViewPoint& c, std::vector<ViewPoint>& out) {
  Tessellate(camera, a, b, c, 0, out);
}

}  // namespace kit::detail
