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
