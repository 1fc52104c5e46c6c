// The main window's construction, destruction and closing.
#include "Main.h"

#include "main/Back.h"

// Builds the main window from its form description, gives it its axis labels, scale tables and
// sound, and takes these down again. The controls must be bound before anything else in the
// constructor touches them. Both ways of closing set the flag the backdrop checks, then post the
// quit message, so the window outlives the handler.
TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(TComponent* Owner) : TForm(Owner)
{
    ReadForm("TFRMMAIN", FormBindings("TfrmMain")
        .Field("Image1", Image1).Field("imgLod", imgLod).Field("Shape1", Shape1)
        .Field("imgV", imgV).Field("imgS", imgS).Field("trbV", trbV).Field("trbA", trbA)
        .Field("Label1", Label1).Field("Label2", Label2).Field("Label4", Label4)
        .Field("lblV", lblV).Field("lblA", lblA).Field("lblAindex", lblAindex)
        .Field("tmrMain", tmrMain).Field("btnStart", btnStart).Field("Label5", Label5)
        .Field("lblVakt", lblVakt).Field("Label6", Label6).Field("Label7", Label7)
        .Field("Label8", Label8).Field("Label9", Label9).Field("imgHover", imgHover)
        .Field("imgHoverOff", imgHoverOff).Field("imgHoverOn", imgHoverOn)
        .Field("btnPauza", btnPauza).Field("btnReset", btnReset)
        .Field("trbRychlost", trbRychlost).Field("Label10", Label10)
        .Field("imgPaint", imgPaint).Field("lblSV", lblSV).Field("lblSA", lblSA)
        .Field("Image2", Image2)
        .Handler("FormClose", this, &TfrmMain::FormClose)
        .Handler("Image1Click", this, &TfrmMain::Image1Click)
        .Handler("FormCreate", this, &TfrmMain::FormCreate)
        .Handler("trbAChange", this, &TfrmMain::trbAChange)
        .Handler("trbVChange", this, &TfrmMain::trbVChange)
        .Handler("btnStartClick", this, &TfrmMain::btnStartClick)
        .Handler("tmrMainTimer", this, &TfrmMain::tmrMainTimer)
        .Handler("imgHoverClick", this, &TfrmMain::imgHoverClick)
        .Handler("imgHoverMouseEnter", this, &TfrmMain::imgHoverMouseEnter)
        .Handler("imgHoverMouseLeave", this, &TfrmMain::imgHoverMouseLeave)
        .Handler("btnResetClick", this, &TfrmMain::btnResetClick)
        .Handler("btnPauzaClick", this, &TfrmMain::btnPauzaClick)
        .Handler("trbRychlostChange", this, &TfrmMain::trbRychlostChange));

    // The axis numbers, painted above every picture and label of the window.
    for (int i = 0; i < 20; i++) {
        // The owner is the global, not this: CreateForm assigns it before the constructor body
        // runs, so it already points at this form.
        axisLabels[i] = new TLabel(frmMain);
        axisLabels[i]->SetParent(this);
        axisLabels[i]->Font()->SetSize(14);
        axisLabels[i]->Font()->SetName("Arial");
        axisLabels[i]->SetTransparent(true);
    }

    // The three tables share the index scaleSet, and each set shrinks the first by its
    // labelFactor: for set 1, 100 / 5 = 20 strip pixels per 10 km and 70 / 5 = 14.
    stripScale = {100.0, 20.0, 10.0};
    labelFactor = {1.0, 5.0, 10.0};
    // The vertical scales are 7/3, 7/15 and 7/30 held in single precision.
    graphScale = {TDoublePoint(70.0, static_cast<double>(7.0f / 3.0f)),
                  TDoublePoint(14.0, static_cast<double>(7.0f / 15.0f)),
                  TDoublePoint(7.0, static_cast<double>(7.0f / 30.0f))};
    // Holds until btnStartClick picks a set from the acceleration.
    scaleSet = 0;

    LoadCommentary();
    DescribeForScreenReader();
}

TfrmMain::~TfrmMain()
{
    // From here on the backdrop finds no main window to bring back.
    if (frmMain == this)
        frmMain = nullptr;
    // A deleted label leaves its owner's list at once, so the base destructor does not destroy it
    // again.
    for (int i = 0; i < 20; i++) {
        delete axisLabels[i];
        axisLabels[i] = nullptr;
    }
    FreeCommentary();
}

void TfrmMain::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/)
{
    // Set before quitting, so that a backdrop activated meanwhile returns early instead of showing
    // this window again.
    appClosing = 1;
    PostQuitMessage(0);
}

void TfrmMain::Image1Click(TObject* /*Sender*/)
{
    appClosing = 1;
    PostQuitMessage(0);
}
