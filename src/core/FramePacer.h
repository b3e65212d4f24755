#pragma once

// The main loop's frame pacing. The period is a double, so 1000/30 ms frames
// average exactly 30 a second: each sleep is cut to whole milliseconds while
// the base time advances by the exact period.
//
// A late frame never catches up by running several updates: the next update
// runs without drawing and the base time restarts from that moment. In
// fast-forward every second frame is drawn and the loop never sleeps.
class FramePacer {
public:
    void setPeriod(double period) { m_period = period; }
    double getPeriod() const { return m_period; }

    // The loop starts: base := now, nothing to drop.
    void start(int now) {
        m_base = now;
        m_drop = false;
    }

    // After the update: true when this frame's drawing is dropped. The caller
    // then restarts the base with restart().
    bool dropPending() const { return m_drop; }
    void restart(int now) {
        m_drop = false;
        m_base = now;
    }

    // After a drawn (or presented) frame: the milliseconds to sleep, 0 for
    // none. A fast-forward frame drops the next drawing; a late frame counts
    // as skipped and drops it too.
    int afterDraw(bool fastForward, int now) {
        if (fastForward) {
            m_drop = true;
            return 0;
        }
        const double elapsed = now - m_base;
        if (m_period > elapsed) {
            const int sleep = static_cast<int>(m_period - elapsed);
            m_base += m_period;
            return sleep;
        }
        ++m_skipped;
        m_drop = true;
        return 0;
    }

    int getSkipped() const { return m_skipped; }
    double getBase() const { return m_base; }

private:
    double m_period = 1000.0 / 30.0;
    double m_base = 0.0;
    bool m_drop = false;
    int m_skipped = 0;
};
