// The cost of the animation step on the offscreen platform: one step (the
// model, the strip, both trace segments, the label, the boat) and a whole
// run of 23601 steps, with the window shown so repaints are requested as
// in the program. paint:0 ends each step as a timer tick does, reporting
// what its drawing changed; paint:1 also runs the event loop, which
// repaints that (and keeps its queue from growing).
#include "main/Back.h"
#include "core/Motion.h"
#include "main/Main.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

struct Window {
    Window()
    {
        Application->CreateForm(frmBack);
        Application->CreateForm(frmMain);
        frmMain->Show();
        QApplication::processEvents();
    }
    ~Window()
    {
        delete frmMain;
        frmMain = nullptr;
        delete frmBack;
        frmBack = nullptr;
    }
    void Start(int v0, int a, int speed)
    {
        frmMain->trbV->SetPosition(v0);
        frmMain->trbA->SetPosition(a);
        frmMain->trbRychlost->SetPosition(speed);
        frmMain->btnStartClick(frmMain->btnStart);
        frmMain->tmrMain->SetEnabled(false); // the benchmark delivers the ticks
    }
};

void BM_Step(benchmark::State& state)
{
    Window w;
    w.Start(20, -10, 0);
    for (auto _ : state) {
        if (!frmMain->btnPauza->Enabled()) { // the run has ended: a new one
            state.PauseTiming();
            w.Start(20, -10, 0);
            state.ResumeTiming();
        }
        frmMain->tmrMainTimer(frmMain->tmrMain);
        if (state.range(0))
            QApplication::processEvents();
        else
            FlushCanvasChanges();
    }
}
BENCHMARK(BM_Step)->Arg(0)->Arg(1)->ArgName("paint");

void BM_WholeRun(benchmark::State& state)
{
    Window w;
    for (auto _ : state) {
        w.Start(20, 0, 0);
        int steps = 0;
        while (frmMain->btnPauza->Enabled()) {
            frmMain->tmrMainTimer(frmMain->tmrMain);
            ++steps;
            if (state.range(0))
                QApplication::processEvents();
            else
                FlushCanvasChanges();
        }
        if (steps != 23601)
            state.SkipWithError("the run did not take 23601 steps");
    }
}
BENCHMARK(BM_WholeRun)->Arg(0)->Arg(1)->ArgName("paint")->Unit(benchmark::kMillisecond);

// The model's arithmetic of one step alone, in Extended: velocity,
// distance, the boat's place, both arrows' ends and the next time.
void BM_ModelArithmetic(benchmark::State& state)
{
    double elapsed = 0.0;
    for (auto _ : state) {
        const double v = motion::Velocity(20, -10, elapsed);
        const double s = motion::Distance(20, -10, elapsed);
        const int x = motion::StripX(800, s, 10.0);
        benchmark::DoNotOptimize(motion::BoatLeft(800, s, 10.0, 143));
        benchmark::DoNotOptimize(motion::ArrowEnd(x, v, 10.0));
        benchmark::DoNotOptimize(motion::ArrowEnd(x, -10, 10.0));
        elapsed = motion::NextTime(elapsed, 0.001);
        if (elapsed > 10)
            elapsed = 0;
    }
}
BENCHMARK(BM_ModelArithmetic);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    Application->Initialize();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Application->Finalize();
    return 0;
}
