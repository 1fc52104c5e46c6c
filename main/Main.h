// The main window: the boat on the water, the motion strip, the two graph
// panels, the sliders, the buttons and the speaker.
#pragma once

#include "controls/HoverImage.h"
#include "core/Motion.h"
#include "platform/Vcl.h"

#include <array>
#include <cstdint>

class TfrmMain : public TForm {
public: // published controls, in the order of the form description's declaration
    TImage* Image1 = nullptr;
    TImage* imgLod = nullptr;
    TShape* Shape1 = nullptr;
    TImage* imgV = nullptr;
    TImage* imgS = nullptr;
    TTrackBar* trbV = nullptr;
    TTrackBar* trbA = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* lblV = nullptr;
    TLabel* lblA = nullptr;
    TLabel* lblAindex = nullptr;
    TTimer* tmrMain = nullptr;
    TButton* btnStart = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* lblVakt = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    THoverImage* imgHover = nullptr;
    TImage* imgHoverOff = nullptr;
    TImage* imgHoverOn = nullptr;
    TButton* btnPauza = nullptr;
    TButton* btnReset = nullptr;
    TTrackBar* trbRychlost = nullptr;
    TLabel* Label10 = nullptr;
    TImage* imgPaint = nullptr;
    TLabel* lblSV = nullptr;
    TLabel* lblSA = nullptr;
    TImage* Image2 = nullptr;

    // published handlers
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Image1Click(TObject* Sender);
    void FormCreate(TObject* Sender);
    void trbAChange(TObject* Sender);
    void trbVChange(TObject* Sender);
    void btnStartClick(TObject* Sender);
    void tmrMainTimer(TObject* Sender);
    void imgHoverClick(TObject* Sender);
    void imgHoverMouseEnter(TObject* Sender);
    void imgHoverMouseLeave(TObject* Sender);
    void btnResetClick(TObject* Sender);
    void btnPauzaClick(TObject* Sender);
    void trbRychlostChange(TObject* Sender);

public: // the model, the graphs, the scale sets and the sound (read by tests)
    double vStart = 0.0;   // km/h
    double accel = 0.0;    // km/h²
    double elapsed = 0.0;  // h: model time of the next step
    TPoint vOrigin;
    TPoint sOrigin;
    double dt = 0.0;       // h per step
    std::array<TLabel*, 20> axisLabels{};
    std::array<double, 3> stripScale{};  // strip pixels per 10 km
    std::array<double, 3> labelFactor{};
    std::array<TDoublePoint, 3> graphScale{};
    std::int32_t scaleSet = 0;
    std::uint8_t* soundBuffer = nullptr;
    std::uint32_t soundSize = 0;
    const std::uint8_t* soundData = nullptr;

public:
    explicit TfrmMain(TComponent* Owner);
    ~TfrmMain() override;

    void SetControlsIdle(bool idle);
    void DrawAxes();
    void ClearStrip();
    void PlaceBoat(double s);
    void DrawArrow(TCanvas* canvas, TPoint from, TPoint to);
    Extended VectorLength(const TDoublePoint& d);
    Extended AbsValue(double x);
    void PlayCommentary();

private:
    // Names, roles and values for a screen reader; the velocity said again
    // where a run stops; the pause button's new caption with the velocity;
    // the final velocity said at the end of a run, then read with Start
    // while it is on show.
    void DescribeForScreenReader();
    void AnnounceVelocity();
    void AnnouncePause();
    void AnnounceReset();
    void AnnounceEnd();
    void DescribeFinalVelocity(bool shown);
    void LoadCommentary();
    void FreeCommentary();
    void StartTraces();
    void ExtendTraces(double v, double s);
};

extern TfrmMain* frmMain;
