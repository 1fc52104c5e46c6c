object A: TA
  S = 'x'#382 +
    'y'
  B = {0A0B}
  E = [a, b]
  F = 1.5e3
end
