/*
 * Hands each normalised point report to the recorder first, then by its status digit to exactly
 * one handler; any other digit ends here.
 */
#include "device/PointReportRouting.h"

#include "device/DispensingRecorder.h"
#include "device/ReleaseDecision.h"

namespace qv::device {

void RoutePointReport(const PointReport &report, ReleaseDecision &release, DispensingRecorder &recorder)
{
    // Runs before the switch, so for digit 1 the point's stored end is forgotten before the
    // release is decided.
    recorder.PointReported(report);
    switch (report.statusDigit) {
    case 0:
        recorder.HandleNoDispensing(report);
        break;
    case 1:
        release.HandleReleaseRequest(report);
        break;
    case 2:
        recorder.HandleDispensingRunning(report);
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        recorder.HandleDispensingEnded(report);
        break;
    default:
        break;
    }
}

} // namespace qv::device
