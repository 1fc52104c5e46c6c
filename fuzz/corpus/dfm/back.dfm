object frmBack: TfrmBack
  Left = 437
  Top = 98
  BorderStyle = bsNone
  Caption = 'frmBack'
  ClientHeight = 446
  ClientWidth = 688
  Color = clBlack
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  WindowState = wsMaximized
  OnActivate = FormActivate
  PixelsPerInch = 96
  TextHeight = 13
end
