"""The ship of the water band, part by part.

A white passenger motor ship in side view, bow to the right. Coordinates
are in the drawing's window of 16000 x 7830 units, y downwards; at the
picture's 143 x 70 pixels one pixel is about 112 units. Everything is
integer arithmetic so make_boat.py writes the same bytes everywhere.

Each part is a dict: "name", "fills" (each a colour and one or more
polygons, several polygons filled together in alternate mode so that
overlaps make holes) and "lines" (each a colour, a pen width in units and
polylines). Parts are drawn in list order.
"""

WINDOW = (16000, 7830)
BBOX = (0, 0, 1485, 727)
UNITS_PER_INCH = 1000

NEAR_BLACK = (37, 34, 30)
WHITE = (255, 255, 255)
HULL_RED = (166, 36, 28)
STRIPE_BLACK = (22, 20, 18)
WINDOW_BLUE = (86, 187, 237)
RING_RED = (214, 44, 34)
FLAG_RED = (206, 32, 38)
FLAG_BLUE = (22, 64, 160)
ROOF_GREY = (150, 150, 146)

OUTLINE = 30  # pen width of outlines: one pixel at any size up to ~4x
RAIL = 20
MAST = 110

# The main deck, stern to bow; the hull's top edge.
DECK = [(600, 4450), (2600, 4600), (12300, 4600), (13600, 4450), (14700, 4200), (15450, 3900)]
STEM = [(15300, 4700), (15000, 5600), (14600, 6500), (14000, 7300), (13300, 7750)]
KEEL_AND_STERN = [(2900, 7750), (2000, 7450), (1300, 6900), (900, 6100), (650, 5200)]
HULL = DECK + STEM + KEEL_AND_STERN

STRIPE_TOP, WATERLINE = 6250, 6650  # the black stripe; dark red below it

DECK1_TOP, DECK2_TOP, BRIDGE_TOP = 3350, 2250, 1300
DECK1 = [(2700, 4600), (2850, DECK1_TOP), (11950, DECK1_TOP), (12350, 4600)]
DECK2 = [(4150, DECK1_TOP), (4300, DECK2_TOP), (10250, DECK2_TOP), (10700, DECK1_TOP)]
BRIDGE = [(8450, DECK2_TOP), (8550, BRIDGE_TOP), (10750, BRIDGE_TOP), (10400, DECK2_TOP)]

RINGS = [(4150, 3960), (7500, 3960), (10950, 3960)]  # centres on the lower deck's wall
RING_OUTER, RING_INNER = 340, 180

# A circle of 16 points, radius 1000, from 12 o'clock clockwise.
UNIT_CIRCLE = [(0, -1000), (383, -924), (707, -707), (924, -383), (1000, 0), (924, 383), (707, 707), (383, 924),
               (0, 1000), (-383, 924), (-707, 707), (-924, 383), (-1000, 0), (-924, -383), (-707, -707), (-383, -924)]


def div_round(a, b):
    """a / b rounded half away from zero, in integers."""
    q, r = divmod(abs(a), abs(b))
    if 2 * r >= abs(b):
        q += 1
    return q if (a >= 0) == (b > 0) else -q


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def closed(points):
    return points + [points[0]]


def circle(cx, cy, r, first=0, count=16):
    return [(cx + div_round(UNIT_CIRCLE[i % 16][0] * r, 1000), cy + div_round(UNIT_CIRCLE[i % 16][1] * r, 1000))
            for i in range(first, first + count)]


def ring_segment(cx, cy, quarter):
    """A quarter of the ring, quarter 0 starting at 12 o'clock."""
    outer = circle(cx, cy, RING_OUTER, 4 * quarter, 5)
    inner = circle(cx, cy, RING_INNER, 4 * quarter, 5)
    return outer + inner[::-1]


def clip_band(points, y_min, y_max):
    """The part of a polygon between two horizontal lines."""
    def clip(pts, inside, cut_y):
        out = []
        for i, cur in enumerate(pts):
            prev = pts[i - 1]
            if inside(cur):
                if not inside(prev):
                    out.append(cross(prev, cur, cut_y))
                out.append(cur)
            elif inside(prev):
                out.append(cross(prev, cur, cut_y))
        return out

    def cross(a, b, y):
        return (a[0] + div_round((b[0] - a[0]) * (y - a[1]), b[1] - a[1]), y)

    pts = clip(points, lambda p: p[1] >= y_min, y_min)
    return clip(pts, lambda p: p[1] <= y_max, y_max)


def along(line, x):
    """The y of a polyline (ordered by x) at x."""
    for (x0, y0), (x1, y1) in zip(line, line[1:]):
        if x0 <= x <= x1:
            return y0 + div_round((y1 - y0) * (x - x0), x1 - x0)
    raise ValueError("x outside the line")


def railing(base, x0, x1, height, step):
    """A top rail following base (a polyline or a y) and posts every step."""
    def y_at(x):
        return base if isinstance(base, int) else along(base, x)
    xs = list(range(x0, x1, step)) + [x1]
    rail = [(x, y_at(x) - height) for x in xs]
    if not isinstance(base, int):
        rail = [(x0, y_at(x0) - height)] + [(x, y - height) for x, y in base if x0 < x < x1] + [(x1, y_at(x1) - height)]
    posts = [[(x, y_at(x)), (x, y_at(x) - height)] for x in xs]
    return [rail] + posts


def window_row(x0, x1, y0, y1, width, step, avoid=()):
    """Window rectangles from x0 while they fit before x1, none over avoid."""
    out = []
    x = x0
    while x + width <= x1:
        if not any(a - RING_OUTER - 60 < x + width and x < a + RING_OUTER + 60 for a in avoid):
            out.append(rect(x, y0, x + width, y1))
        x += step
    return out


def flag_staff(x, base_y, top_y):
    return [(x, base_y), (x, top_y)]


def parts():
    ring_x = [x for x, _ in RINGS]
    return [
        {
            "name": "hull",
            "fills": [
                {"color": WHITE, "polygons": [HULL]},
                {"color": HULL_RED, "polygons": [clip_band(HULL, WATERLINE, 9999)]},
                {"color": STRIPE_BLACK, "polygons": [clip_band(HULL, STRIPE_TOP, WATERLINE)]},
                {"color": WINDOW_BLUE, "polygons": window_row(2250, 13100, 5100, 5360, 280, 560)},
            ],
            "lines": [
                {"color": NEAR_BLACK, "width": OUTLINE, "polylines": [closed(HULL)]},
                {"color": NEAR_BLACK, "width": 0, "polylines": [[(x, y + 260) for x, y in DECK[:-1]] + [(15330, 4160)]]},
            ],
        },
        {
            "name": "main deck railings",
            "lines": [{"color": NEAR_BLACK, "width": RAIL,
                       "polylines": railing(DECK, 700, 2600, 380, 460) + railing(DECK, 12450, 15150, 380, 460)}],
        },
        {
            "name": "lower deck",
            "fills": [
                {"color": WHITE, "polygons": [DECK1]},
                {"color": WINDOW_BLUE, "polygons": window_row(3150, 11900, 3640, 4180, 360, 560, ring_x)},
            ],
            "lines": [{"color": NEAR_BLACK, "width": OUTLINE, "polylines": [closed(DECK1)]}],
        },
        {
            "name": "life rings",
            "fills": [f for cx, cy in RINGS for f in (
                {"color": WHITE, "polygons": [circle(cx, cy, RING_OUTER), circle(cx, cy, RING_INNER)]},
                {"color": RING_RED, "polygons": [ring_segment(cx, cy, 0), ring_segment(cx, cy, 2)]},
            )],
            "lines": [{"color": NEAR_BLACK, "width": 0,
                       "polylines": [closed(circle(cx, cy, r)) for cx, cy in RINGS for r in (RING_OUTER, RING_INNER)]}],
        },
        {
            "name": "lower deck roof railings",
            "lines": [{"color": NEAR_BLACK, "width": RAIL,
                       "polylines": railing(DECK1_TOP, 2950, 4100, 340, 460)
                       + railing(DECK1_TOP, 10800, 11850, 340, 460)}],
        },
        {
            "name": "upper deck",
            "fills": [
                {"color": WHITE, "polygons": [DECK2]},
                {"color": WINDOW_BLUE, "polygons": window_row(4550, 10400, 2500, 3080, 400, 580)},
            ],
            "lines": [{"color": NEAR_BLACK, "width": OUTLINE, "polylines": [closed(DECK2)]}],
        },
        {
            "name": "sun deck railing",
            "lines": [{"color": NEAR_BLACK, "width": RAIL, "polylines": railing(DECK2_TOP, 4400, 8350, 340, 460)}],
        },
        {
            "name": "bridge",
            "fills": [
                {"color": WHITE, "polygons": [BRIDGE]},
                {"color": WINDOW_BLUE, "polygons": [rect(8800, 1520, 9250, 1920), rect(9400, 1520, 9850, 1920),
                                                    [(10000, 1520), (10560, 1520), (10440, 1920), (10000, 1920)]]},
            ],
            "lines": [
                {"color": NEAR_BLACK, "width": OUTLINE, "polylines": [closed(BRIDGE)]},
                {"color": ROOF_GREY, "width": 90, "polylines": [[(8500, BRIDGE_TOP - 40), (10850, BRIDGE_TOP - 40)]]},
            ],
        },
        {
            "name": "mast and flag",
            "fills": [{"color": FLAG_RED, "polygons": [[(9450, 180), (8550, 380), (9450, 600)]]}],
            "lines": [
                {"color": NEAR_BLACK, "width": MAST, "polylines": [[(9500, BRIDGE_TOP - 80), (9500, 100)]]},
                {"color": NEAR_BLACK, "width": 50, "polylines": [[(9200, 750), (9800, 750)]]},
            ],
        },
        {
            "name": "bow flag",
            "fills": [{"color": FLAG_BLUE, "polygons": [[(15150, 2950), (14600, 3120), (15150, 3290)]]}],
            "lines": [{"color": NEAR_BLACK, "width": 60, "polylines": [flag_staff(15200, along(DECK, 15200), 2900)]}],
        },
        {
            "name": "stern flag",
            "fills": [
                {"color": WHITE, "polygons": [rect(100, 3200, 700, 3420)]},
                {"color": FLAG_RED, "polygons": [rect(100, 3420, 700, 3640)]},
                {"color": FLAG_BLUE, "polygons": [[(700, 3200), (700, 3640), (420, 3420)]]},
            ],
            "lines": [
                {"color": NEAR_BLACK, "width": 0, "polylines": [closed(rect(100, 3200, 700, 3640))]},
                {"color": NEAR_BLACK, "width": 60, "polylines": [flag_staff(750, along(DECK, 750), 3150)]},
            ],
        },
    ]
