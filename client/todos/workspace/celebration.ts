/**
 * The burst of particles that greets a completed todo, as numbers only: where each particle flies,
 * how big it is, its colour and how far it turns. `playCelebration.ts` puts them on the page.
 */

export const CELEBRATION_COLOURS = [
  '#e91e63',
  '#9c27b0',
  '#2196f3',
  '#00bcd4',
  '#7c4dff',
  '#ff1744',
  '#ffc107',
  '#00e676',
  '#ff5722',
  '#ff6f00',
  '#76ff03',
  '#00e5ff',
] as const

export interface Burst {
  count: number
  /** Diameter in pixels. */
  size: number
  minDistance: number
  maxDistance: number
  /** Milliseconds after the first burst. */
  delay: number
}

/** A large ring first, then a smaller, closer one. */
export const CELEBRATION_BURSTS: readonly Burst[] = [
  { count: 50, size: 18, minDistance: 180, maxDistance: 230, delay: 0 },
  { count: 30, size: 14, minDistance: 100, maxDistance: 160, delay: 50 },
]

/** Each particle leaves at its even share of the circle, give or take this many radians. */
export const ANGLE_JITTER = 0.15
/** Shrinking and turning last this long (ms); fading is shorter; the element goes after. */
export const SHRINK_MS = 1000
export const FADE_MS = 800
export const REMOVE_AFTER_MS = 1100

export interface Particle {
  size: number
  /** Where it ends, relative to the origin, in pixels. */
  dx: number
  dy: number
  colour: string
  /** Degrees turned while shrinking, within ±360. */
  turn: number
}

/** The particles of one burst; `random` returns values in [0, 1) like Math.random. */
export function burstParticles(burst: Burst, random: () => number = Math.random): Particle[] {
  const particles: Particle[] = []
  for (let index = 0; index < burst.count; index += 1) {
    const angle = (index / burst.count) * 2 * Math.PI + (random() * 2 - 1) * ANGLE_JITTER
    const distance = burst.minDistance + random() * (burst.maxDistance - burst.minDistance)
    const colour =
      CELEBRATION_COLOURS[
        Math.min(CELEBRATION_COLOURS.length - 1, Math.floor(random() * CELEBRATION_COLOURS.length))
      ]
    particles.push({
      size: burst.size,
      dx: Math.cos(angle) * distance,
      dy: Math.sin(angle) * distance,
      colour,
      turn: (random() * 2 - 1) * 360,
    })
  }
  return particles
}
