object frmMain: TfrmMain
  Left = 98
  Top = 168
  BorderStyle = bsNone
  Caption = 'frmMain'
  ClientHeight = 600
  ClientWidth = 800
  Color = 15726583
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PrintScale = poNone
  Scaled = False
  OnClose = FormClose
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object Image2: TImage
    Left = 8
    Top = 8
    Width = 326
    Height = 35
    AutoSize = True
    Picture.Resource = 'TITLE'
  end
  object Shape1: TShape
    Left = -2
    Top = 96
    Width = 804
    Height = 33
    Brush.Color = 10066176
  end
  object imgLod: TImage
    Left = 248
    Top = 37
    Width = 143
    Height = 70
    AutoSize = True
    Picture.Resource = 'BOAT'
  end
  object imgV: TImage
    Left = 36
    Top = 184
    Width = 360
    Height = 290
  end
  object imgS: TImage
    Left = 428
    Top = 184
    Width = 360
    Height = 290
  end
  object Label1: TLabel
    Left = 59
    Top = 488
    Width = 64
    Height = 16
    Caption = 'Rychlost v'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label2: TLabel
    Left = 272
    Top = 488
    Width = 70
    Height = 16
    Caption = 'Zrychlen'#237' a'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Label4: TLabel
    Left = 123
    Top = 495
    Width = 6
    Height = 14
    Caption = '0'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
  end
  object lblV: TLabel
    Left = 70
    Top = 512
    Width = 34
    Height = 13
    Caption = '0 km/h'
  end
  object lblA: TLabel
    Left = 282
    Top = 512
    Width = 34
    Height = 13
  end
  object lblAindex: TLabel
    Left = 325
    Top = 512
    Width = 4
    Height = 10
    Caption = '2'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -8
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
  end
  object Image1: TImage
    Left = 776
    Top = 19
    Width = 10
    Height = 10
    Cursor = crHandPoint
    AutoSize = True
    Picture.Resource = 'CLOSE'
    OnClick = Image1Click
  end
  object Label5: TLabel
    Left = 440
    Top = 488
    Width = 124
    Height = 16
    Caption = 'Okam'#382'it'#225' rychlost v'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object lblVakt: TLabel
    Left = 464
    Top = 520
    Width = 67
    Height = 22
    Caption = '?? km/h'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -19
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
    Visible = False
  end
  object Label6: TLabel
    Left = 46
    Top = 185
    Width = 46
    Height = 16
    Caption = 'v [km/h]'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
    Transparent = True
  end
  object Label7: TLabel
    Left = 439
    Top = 185
    Width = 37
    Height = 16
    Caption = 's [km]'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
    Transparent = True
  end
  object Label8: TLabel
    Left = 374
    Top = 338
    Width = 23
    Height = 16
    Caption = 't [h]'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
  end
  object Label9: TLabel
    Left = 766
    Top = 338
    Width = 23
    Height = 16
    Caption = 't [h]'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -13
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
  end
  object imgHoverOff: TImage
    Left = 512
    Top = 40
    Width = 32
    Height = 32
    AutoSize = True
    Picture.Resource = 'SPEAKER_BLACK'
    Visible = False
  end
  object imgHoverOn: TImage
    Left = 512
    Top = 8
    Width = 32
    Height = 32
    AutoSize = True
    Picture.Resource = 'SPEAKER_RED'
    Visible = False
  end
  object Label10: TLabel
    Left = 672
    Top = 3
    Width = 84
    Height = 13
    Caption = 'Rychlost animace'
  end
  object imgPaint: TImage
    Left = 0
    Top = 128
    Width = 800
    Height = 49
  end
  object lblSV: TLabel
    Left = 360
    Top = 131
    Width = 9
    Height = 19
    Caption = 'v'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -16
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Visible = False
  end
  object lblSA: TLabel
    Left = 360
    Top = 151
    Width = 9
    Height = 19
    Caption = 'a'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -16
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Visible = False
  end
  object trbV: TTrackBar
    Left = 16
    Top = 536
    Width = 150
    Height = 45
    Max = 20
    Min = -20
    Orientation = trHorizontal
    Frequency = 2
    Position = 0
    SelEnd = 0
    SelStart = 0
    TabOrder = 0
    TickMarks = tmBottomRight
    TickStyle = tsAuto
    OnChange = trbVChange
  end
  object trbA: TTrackBar
    Left = 232
    Top = 536
    Width = 150
    Height = 45
    Max = 20
    Min = -20
    Orientation = trHorizontal
    Frequency = 2
    Position = 0
    SelEnd = 0
    SelStart = 0
    TabOrder = 1
    TickMarks = tmBottomRight
    TickStyle = tsAuto
    OnChange = trbAChange
  end
  object btnStart: TButton
    Left = 672
    Top = 496
    Width = 112
    Height = 25
    Caption = 'Start'
    TabOrder = 2
    OnClick = btnStartClick
  end
  object imgHover: THoverImage
    Left = 624
    Top = 9
    Width = 30
    Height = 30
    Cursor = crHandPoint
    OnClick = imgHoverClick
    OnMouseEnter = imgHoverMouseEnter
    OnMouseLeave = imgHoverMouseLeave
    AutoSize = True
    Picture.Resource = 'SPEAKER_BLACK'
  end
  object btnPauza: TButton
    Left = 672
    Top = 532
    Width = 112
    Height = 25
    Caption = 'Pauza'
    Enabled = False
    TabOrder = 4
    OnClick = btnPauzaClick
  end
  object btnReset: TButton
    Left = 672
    Top = 568
    Width = 112
    Height = 25
    Caption = 'Znovu'
    TabOrder = 5
    OnClick = btnResetClick
  end
  object trbRychlost: TTrackBar
    Left = 664
    Top = 19
    Width = 105
    Height = 33
    Max = 2
    Orientation = trHorizontal
    PageSize = 1
    Frequency = 1
    Position = 1
    SelEnd = 0
    SelStart = 0
    TabOrder = 6
    TickMarks = tmBottomRight
    TickStyle = tsAuto
    OnChange = trbRychlostChange
  end
  object tmrMain: TTimer
    Enabled = False
    Interval = 1
    OnTimer = tmrMainTimer
  end
end
