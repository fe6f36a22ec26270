// @vitest-environment node
import { describe, expect, it } from 'vitest'
import {
  ANGLE_JITTER,
  CELEBRATION_BURSTS,
  CELEBRATION_COLOURS,
  burstParticles,
  type Burst,
} from './celebration'

/** A repeatable sequence over [0, 1) that also hits both ends of the range. */
function sequence(values: number[]): () => number {
  let index = 0
  return () => values[index++ % values.length]
}

const EDGES = [0, 0.999999, 0.5, 0.25, 0.75, 0.1, 0.9]

function angleOf(dx: number, dy: number): number {
  const angle = Math.atan2(dy, dx)
  return angle < 0 ? angle + 2 * Math.PI : angle
}

/** The smallest distance between two angles on the circle. */
function angleGap(a: number, b: number): number {
  const gap = Math.abs(a - b) % (2 * Math.PI)
  return Math.min(gap, 2 * Math.PI - gap)
}

describe('the completion celebration', () => {
  it('is a burst of 50 particles of 18 px, then 50 ms later 30 of 14 px', () => {
    expect(CELEBRATION_BURSTS.map(({ count, size, delay }) => [count, size, delay])).toEqual([
      [50, 18, 0],
      [30, 14, 50],
    ])
    for (const burst of CELEBRATION_BURSTS) {
      const particles = burstParticles(burst)
      expect(particles).toHaveLength(burst.count)
      expect(new Set(particles.map((particle) => particle.size))).toEqual(new Set([burst.size]))
    }
  })

  it.each([
    ['first burst', CELEBRATION_BURSTS[0], 180, 230],
    ['second burst', CELEBRATION_BURSTS[1], 100, 160],
  ] as const)('spreads the %s evenly around the circle within its distance range', (_, burst, min, max) => {
    for (const random of [sequence(EDGES), Math.random]) {
      const particles = burstParticles(burst as Burst, random)
      particles.forEach((particle, index) => {
        const distance = Math.hypot(particle.dx, particle.dy)
        expect(distance).toBeGreaterThanOrEqual(min - 1e-9)
        expect(distance).toBeLessThanOrEqual(max + 1e-9)
        const even = (index / burst.count) * 2 * Math.PI
        expect(angleGap(angleOf(particle.dx, particle.dy), even)).toBeLessThanOrEqual(ANGLE_JITTER + 1e-9)
        expect(Math.abs(particle.turn)).toBeLessThanOrEqual(360)
      })
    }
  })

  it('uses the whole jitter and turn range at the ends of the random range', () => {
    const burst = { count: 4, size: 10, minDistance: 100, maxDistance: 200, delay: 0 }
    // Per particle: angle jitter, distance, colour, turn.
    const [low] = burstParticles({ ...burst, count: 1 }, sequence([0, 0, 0, 0]))
    const [high] = burstParticles({ ...burst, count: 1 }, sequence([0.999999, 0.999999, 0.999999, 0.999999]))
    expect(angleGap(angleOf(low.dx, low.dy), 0)).toBeCloseTo(ANGLE_JITTER, 5)
    expect(Math.hypot(low.dx, low.dy)).toBeCloseTo(100, 5)
    expect(Math.hypot(high.dx, high.dy)).toBeCloseTo(200, 3)
    expect([low.turn, Math.round(high.turn)]).toEqual([-360, 360])
    expect([low.colour, high.colour]).toEqual([CELEBRATION_COLOURS[0], CELEBRATION_COLOURS[11]])
  })

  it('draws every colour from the twelve and no other', () => {
    expect(CELEBRATION_COLOURS).toHaveLength(12)
    const seen = new Set(
      CELEBRATION_BURSTS.flatMap((burst) =>
        burstParticles(burst, sequence(Array.from({ length: 97 }, (_, i) => (i * 0.37) % 1))),
      ).map((particle) => particle.colour),
    )
    expect([...seen].every((colour) => (CELEBRATION_COLOURS as readonly string[]).includes(colour))).toBe(
      true,
    )
    const many = new Set(
      Array.from({ length: 20 }, () => burstParticles(CELEBRATION_BURSTS[0])).flatMap((list) =>
        list.map((particle) => particle.colour),
      ),
    )
    expect(many.size).toBe(12)
  })
})
