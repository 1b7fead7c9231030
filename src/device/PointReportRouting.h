#pragma once

#include "device/PointReport.h"

namespace qv::device {

class ReleaseDecision;
class DispensingRecorder;

// Where one reported point goes: to the recording first (a request for
// release closes the end stored last there), then by its status digit to the
// release decision (1) or the recording (0, 2, 3 to 6); other digits go no
// further. The link does this for every point a status telegram hands on.
// Throws what those throw; the decoder then hands the point on again.
void RoutePointReport(const PointReport &report, ReleaseDecision &release, DispensingRecorder &recorder);

} // namespace qv::device
