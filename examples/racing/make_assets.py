#!/usr/bin/env python3
"""Writes every asset of the racing example beside this script.

circuit.3ds   the rolling ground: an 80 x 80 world-unit square of 2 x 2
              quads whose heights follow height() below; the ground map is
              built from it and the circuit visual draws it (the example's
              test recomputes the heights from the same formula)
circuit.pcx   the circuit seen from above, projected onto that ground:
              asphalt, red and white kerbs, gravel at the corners, mown grass
car_*.3ds     the car: body, cabin, wheels and a white stripe
gate_*.3ds    a checkpoint gantry: posts and a chequered banner
*.v3d         the visuals that colour or texture those models
counter.pcx   the thirteen glyphs of the lap and time counters
engine.wav    a loop of an engine turning steadily; the car's brain raises
              its pitch with speed

The road follows the car's own line: straights between the corners where it
turns for the next checkpoint, the corners rounded on the outside.

3D Studio files keep z up, so the engine's z is written as the file's y and
the height as the file's z. Nothing here is random: running the script again
writes the same bytes.
"""
import math
import struct
from pathlib import Path

HERE = Path(__file__).parent

HALF = 40      # world units from the centre to each edge of the ground
STEP = 2       # world units between grid lines
N = 2 * HALF // STEP  # quads per side

# Corners of the car's line (x, z), the road's half width and its kerbs.
CORNERS = [(24.0, 0.0), (-12.5, 20.0), (-12.5, -20.0)]
ROAD = 4.0
KERB = 0.9


def height(x, z):
    """Ground height in world units at grid point (x, z)."""
    return 1.2 * math.sin(x / 7.0) + 0.8 * math.cos(z / 5.0)


# ---------------------------------------------------------------- 3D Studio

def chunk(ident, payload):
    return struct.pack('<HI', ident, 6 + len(payload)) + payload


def write_3ds(name, vertices, faces):
    """vertices in file axes (x, y, z up); faces as index triples."""
    vertex_list = struct.pack('<H', len(vertices)) + b''.join(struct.pack('<3f', *p) for p in vertices)
    face_list = struct.pack('<H', len(faces)) + b''.join(struct.pack('<4H', a, b, c, 0) for a, b, c in faces)
    mesh = chunk(0x4100, chunk(0x4110, vertex_list) + chunk(0x4120, face_list))
    label = name.split('.')[0].encode() + b'\0'
    (HERE / name).write_bytes(chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, label + mesh))))


def write_circuit():
    coords = [-HALF + STEP * i for i in range(N + 1)]
    vertices = []
    for z in coords:          # vertex (i, j) has index j * (N + 1) + i
        for x in coords:
            vertices.append((x, z, height(x, z)))

    def v(i, j):
        return j * (N + 1) + i

    faces = []
    for j in range(N):
        for i in range(N):
            faces.append((v(i, j), v(i, j + 1), v(i + 1, j)))
            faces.append((v(i + 1, j + 1), v(i + 1, j), v(i, j + 1)))
    write_3ds('circuit.3ds', vertices, faces)


class Solid:
    """Convex pieces in engine axes (x right, y up, z forward), each face a
    loop of corners; written wound counter-clockwise seen from outside."""

    def __init__(self):
        self.triangles = []

    def piece(self, corners, loops):
        cx = sum(p[0] for p in corners) / len(corners)
        cy = sum(p[1] for p in corners) / len(corners)
        cz = sum(p[2] for p in corners) / len(corners)
        for loop in loops:
            for k in range(1, len(loop) - 1):
                tri = [corners[loop[0]], corners[loop[k]], corners[loop[k + 1]]]
                # File axes: (x, z, y).
                a, b, c = [(p[0], p[2], p[1]) for p in tri]
                u = (b[0] - a[0], b[1] - a[1], b[2] - a[2])
                w = (c[0] - a[0], c[1] - a[1], c[2] - a[2])
                n = (u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0])
                mx = sum(p[0] for p in tri) / 3 - cx
                my = sum(p[1] for p in tri) / 3 - cy
                mz = sum(p[2] for p in tri) / 3 - cz
                out = (mx, mz, my)
                if n[0] * out[0] + n[1] * out[1] + n[2] * out[2] < 0:
                    b, c = c, b
                self.triangles.append((a, b, c))

    def box(self, x0, x1, y0, y1, z0, z1, top_shrink_z=(0.0, 0.0), top_shrink_x=0.0):
        """A box whose top face may be narrower: front and back edges of the
        top moved in by top_shrink_z, its sides by top_shrink_x."""
        fz, bz = top_shrink_z
        corners = [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1),
                   (x0 + top_shrink_x, y1, z0 + bz), (x1 - top_shrink_x, y1, z0 + bz),
                   (x1 - top_shrink_x, y1, z1 - fz), (x0 + top_shrink_x, y1, z1 - fz)]
        self.piece(corners, [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)])

    def wheel(self, x0, x1, y, z, r, sides=10):
        ring = [(math.cos(2 * math.pi * (k + 0.5) / sides), math.sin(2 * math.pi * (k + 0.5) / sides))
                for k in range(sides)]
        corners = [(x0, y + r * s, z + r * c) for c, s in ring] + [(x1, y + r * s, z + r * c) for c, s in ring]
        loops = [tuple(range(sides)), tuple(range(sides, 2 * sides))]
        loops += [(k, (k + 1) % sides, sides + (k + 1) % sides, sides + k) for k in range(sides)]
        self.piece(corners, loops)

    def write(self, name):
        vertices, faces = [], []
        for tri in self.triangles:
            faces.append((len(vertices), len(vertices) + 1, len(vertices) + 2))
            vertices.extend(tri)
        write_3ds(name, vertices, faces)


def write_car():
    """A small red racer, 1.6 wide and 3 long, nose toward +z. Its origin
    rides half a unit above the ground, where the wheels touch."""
    body = Solid()
    body.box(-0.75, 0.75, -0.32, 0.05, -1.45, 1.2, top_shrink_z=(0.35, 0.0))      # tub, sloping nose
    body.box(-0.35, 0.35, -0.32, -0.02, 1.2, 1.55, top_shrink_z=(0.2, 0.0))       # nose cone
    body.box(-0.8, 0.8, 0.3, 0.38, -1.55, -1.25)                                  # rear wing
    body.box(-0.5, -0.42, 0.05, 0.3, -1.45, -1.3)                                 # wing posts
    body.box(0.42, 0.5, 0.05, 0.3, -1.45, -1.3)
    body.write('car_body.3ds')
    cabin = Solid()
    cabin.box(-0.55, 0.55, 0.05, 0.5, -0.95, 0.35, top_shrink_z=(0.45, 0.15), top_shrink_x=0.08)
    cabin.write('car_cabin.3ds')
    wheels = Solid()
    for x0, x1 in ((-0.98, -0.72), (0.72, 0.98)):
        for z in (-0.95, 0.8):
            wheels.wheel(x0, x1, -0.16, z, 0.34)
    wheels.write('car_wheels.3ds')
    stripe = Solid()
    stripe.box(-0.12, 0.12, 0.05, 0.06, 0.35, 1.02, top_shrink_z=(0.0, 0.0))      # white stripe on the nose
    stripe.box(-0.12, 0.12, 0.05, 0.06, -1.45, -0.95)
    stripe.write('car_stripe.3ds')


def write_gate():
    """A gantry over the checkpoint line, whose local x runs outward from
    the circuit's centre: posts at -10.5 and +5.5 (beyond the inside and the
    outside kerb of the corner), a banner between them 4 to 5 units up. Its
    chequer is two models, white and black squares."""
    posts = Solid()
    for x in (-10.5, 5.5):
        posts.box(x - 0.2, x + 0.2, -1.5, 5.2, -0.2, 0.2)
    posts.write('gate_posts.3ds')
    white, black = Solid(), Solid()
    squares = 32
    for k in range(squares):
        x0 = -10.5 + 16.0 * k / squares
        x1 = -10.5 + 16.0 * (k + 1) / squares
        for row in range(2):
            y0 = 4.0 + 0.5 * row
            target = white if (k + row) % 2 == 0 else black
            target.box(x0, x1, y0, y0 + 0.5, -0.08, 0.08)
    white.write('gate_white.3ds')
    black.write('gate_black.3ds')


# ---------------------------------------------------------------- images

def hash01(*values):
    """A repeatable value in [0, 1) for integer coordinates."""
    h = 2166136261
    for v in values:
        h = ((h ^ (v & 0xFFFFFFFF)) * 16777619) & 0xFFFFFFFF
        h ^= h >> 13
        h = (h * 0x5BD1E995) & 0xFFFFFFFF
        h ^= h >> 15
    return h / 2 ** 32


def write_pcx8(name, width, height, palette, pixels):
    """An 8-bit run-length PCX with its palette at the end."""
    body = bytearray()
    for y in range(height):
        row = pixels[y * width:(y + 1) * width] + [0] * (width & 1)
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and run < 63 and row[x + run] == row[x]:
                run += 1
            if run > 1 or row[x] >= 0xC0:
                body += bytes((0xC0 | run, row[x]))
            else:
                body.append(row[x])
            x += run
    header = struct.pack('<BBBBHHHHHH', 10, 5, 1, 8, 0, 0, width - 1, height - 1, 72, 72)
    header += bytes(48) + bytes((0, 1)) + struct.pack('<HH', width + (width & 1), 1) + bytes(58)
    flat = list(palette) + [(0, 0, 0)] * (256 - len(palette))
    (HERE / name).write_bytes(header + bytes(body) + b'\x0c' + b''.join(bytes(c) for c in flat))


def nearest_on_line(x, z):
    """Distance from (x, z) to the car's line, the distance along the
    nearest straight, and whether the nearest point is a corner."""
    best = None
    for k in range(3):
        ax, az = CORNERS[k]
        bx, bz = CORNERS[(k + 1) % 3]
        dx, dz = bx - ax, bz - az
        length = math.hypot(dx, dz)
        t = ((x - ax) * dx + (z - az) * dz) / (length * length)
        corner = t <= 0 or t >= 1
        t = min(1.0, max(0.0, t))
        d = math.hypot(x - ax - t * dx, z - az - t * dz)
        if best is None or d < best[0]:
            best = (d, t * length, corner)
    return best


# Palette of the circuit: grass light and dark, asphalt, kerbs, gravel, lines.
GRASS_LIGHT = [(74, 146, 58), (80, 152, 62), (68, 138, 54), (86, 158, 66)]
GRASS_DARK = [(60, 124, 46), (66, 130, 50), (54, 116, 42), (70, 136, 54)]
ASPHALT = [(98, 98, 104), (103, 103, 109), (93, 93, 99), (108, 108, 113)]
GRAVEL = [(200, 180, 132), (208, 190, 142), (190, 170, 124), (216, 198, 150)]
RED, WHITE, BLACK = (200, 30, 30), (236, 236, 236), (24, 24, 24)
CIRCUIT_PALETTE = GRASS_LIGHT + GRASS_DARK + ASPHALT + GRAVEL + [RED, WHITE, BLACK]
I_GRASS_LIGHT, I_GRASS_DARK, I_ASPHALT, I_GRAVEL = 0, 4, 8, 12
I_RED, I_WHITE, I_BLACK = 16, 17, 18

TEXELS = 512   # texels along each side of the circuit image


def circuit_texel(x, z, i, j):
    d, along, corner = nearest_on_line(x, z)
    # Most texels take the first shade; a few are flecked with the others,
    # which keeps the image's runs long.
    speck = int(hash01(i, j) * 24) % 4 if hash01(j, i) < 0.2 else 0
    # Start line: a chequer across the road where checkpoint 0 crosses it.
    if d < ROAD and abs(z) < 0.9 and x > 10:
        return I_WHITE if (int((x + 40) / 0.9) + int((z + 40) / 0.9)) % 2 else I_BLACK
    if d < ROAD:
        if ROAD - 0.45 < d < ROAD - 0.2 and not corner:
            return I_WHITE                        # painted edge line
        return I_ASPHALT + speck
    if d < ROAD + KERB:
        if corner:
            return I_RED if int(math.atan2(z, x) * 40) % 2 else I_WHITE
        return I_RED if int(along / 1.5) % 2 else I_WHITE
    if corner and d < ROAD + 6.0 and hash01(i // 4, j // 4) < 0.97:
        return I_GRAVEL + speck
    band = int((x + 40) / 5) % 2                   # mown stripes
    return (I_GRASS_LIGHT if band else I_GRASS_DARK) + speck


def write_circuit_image():
    """Texel (i, j) shows the ground at x = -40 + 80 (i + 0.5) / TEXELS,
    z = 40 - 80 (j + 0.5) / TEXELS: east to the right, north at the top."""
    pixels = []
    for j in range(TEXELS):
        z = HALF - 2 * HALF * (j + 0.5) / TEXELS
        for i in range(TEXELS):
            x = -HALF + 2 * HALF * (i + 0.5) / TEXELS
            pixels.append(circuit_texel(x, z, i, j))
    write_pcx8('circuit.pcx', TEXELS, TEXELS, CIRCUIT_PALETTE, pixels)


# 5 x 7 glyphs: digits, plus, minus, point; one row a byte, bit 4 leftmost.
FONT = [
    (0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E), (0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E),
    (0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F), (0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E),
    (0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02), (0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E),
    (0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E), (0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08),
    (0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E), (0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C),
    (0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00), (0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00),
    (0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C),
]


def write_counter():
    """The 5 x 7 font drawn three times as large in yellow, with a dark
    outline so it reads over sky and grass; each cell is followed by the
    separator column of colour 255. Colour 0 is left out when drawn."""
    scale, pad = 3, 1
    cell_w, cell_h = 5 * scale + 2 * pad + 2, 7 * scale + 2 * pad
    width, height = len(FONT) * (cell_w + 1), cell_h
    ink = [[0] * width for _ in range(height)]
    for g, rows in enumerate(FONT):
        left = g * (cell_w + 1)
        for r, bits in enumerate(rows):
            for c in range(5):
                if bits & (0x10 >> c):
                    for dy in range(scale):
                        for dx in range(scale):
                            ink[pad + r * scale + dy][left + pad + c * scale + dx] = 2
        for y in range(height):
            for x in range(left, left + cell_w):
                if ink[y][x] == 0 and any(0 <= y + dy < height and left <= x + dx < left + cell_w and
                                          ink[y + dy][x + dx] == 2
                                          for dy in (-1, 0, 1) for dx in (-1, 0, 1)):
                    ink[y][x] = 1
        for y in range(height):
            ink[y][left + cell_w] = 255
    palette = [(0, 0, 0), (20, 20, 30), (255, 214, 40)] + [(0, 0, 0)] * 252 + [(255, 0, 255)]
    write_pcx8('counter.pcx', width, height, palette, [p for row in ink for p in row])


# ---------------------------------------------------------------- sound

def write_engine():
    """Half a second of a four-cylinder engine at 1800 rpm, 11025 Hz mono:
    a 60 Hz firing note with its harmonics, each firing a short thump, and a
    little exhaust rasp. Every component repeats a whole number of times in
    the half second, so the loop has no seam."""
    rate, seconds = 11025, 0.5
    count = int(rate * seconds)
    samples = []
    for n in range(count):
        t = n / rate
        phase = (t * 60.0) % 1.0
        note = sum(math.sin(2 * math.pi * 60 * h * t) / h ** 1.2 for h in range(1, 9))
        thump = math.exp(-phase * 9.0) * math.sin(2 * math.pi * 120 * t)
        rasp = (hash01(n) - 0.5) * (0.4 + 0.6 * math.exp(-phase * 6.0))
        value = 0.32 * note + 0.45 * thump + 0.18 * rasp
        samples.append(max(-32767, min(32767, int(value * 22000))))
    data = struct.pack('<%dh' % count, *samples)
    fmt = struct.pack('<HHIIHH', 1, 1, rate, rate * 2, 2, 16)
    riff = b'WAVE' + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
    (HERE / 'engine.wav').write_bytes(b'RIFF' + struct.pack('<I', len(riff)) + riff)


def visual_part(texture, model, mode, quality, colour, flip=0, scale=25000, view=1, material=0):
    """One line of a visual file: a model textured or coloured one way."""
    texture = './projects/racing/' + texture if texture else './images/default_.bmp'
    model = './projects/racing/' + model
    fields = ['1', texture, model, mode, quality, material, flip, 0, 0, 0, 0, scale] + [0] * 12
    fields += list(colour) + [0, view, model, 0]
    return '|'.join(str(f) for f in fields)


def write_visuals():
    # The circuit image projected straight down over the 80 units of ground:
    # a texture scale of 1/80, i.e. 2^28 / 80 / 1000.
    circuit = [visual_part('circuit.pcx', 'circuit.3ds', 2, 3, (255, 255, 255), flip=1,
                           scale=round(2 ** 28 / (2 * HALF) / 1000), view=5)]
    car = [visual_part('', 'car_body.3ds', 0, 3, (210, 24, 20), material=1),
           visual_part('', 'car_cabin.3ds', 0, 3, (40, 56, 80), material=1),
           visual_part('', 'car_wheels.3ds', 0, 2, (30, 30, 32)),
           visual_part('', 'car_stripe.3ds', 0, 3, (240, 240, 240))]
    gate = [visual_part('', 'gate_posts.3ds', 0, 3, (150, 150, 160), material=1),
            visual_part('', 'gate_white.3ds', 0, 3, (245, 245, 245)),
            visual_part('', 'gate_black.3ds', 0, 3, (20, 20, 20))]
    for name, parts in (('circuit.v3d', circuit), ('car.v3d', car), ('gate.v3d', gate)):
        (HERE / name).write_bytes(''.join(p + '\r\n' for p in parts).encode())


def main():
    write_circuit()
    write_circuit_image()
    write_car()
    write_gate()
    write_visuals()
    write_counter()
    write_engine()


if __name__ == '__main__':
    main()
