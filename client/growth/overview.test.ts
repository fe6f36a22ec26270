import { describe, expect, it } from 'vitest'
import {
  gateProgress,
  poolRatio,
  tierDotPosition,
  tierFill,
  unlockDate,
  validateOverview,
  type GrowthOverview,
} from './overview'
import { sealLook } from './seal'
import { sampleOverview } from './overview.fixture'

describe('which overviews the page accepts', () => {
  it('takes a complete overview', () => {
    expect(validateOverview(sampleOverview())).not.toBeNull()
  })

  it.each([
    ['no todayPool', { todayPool: undefined }],
    [
      'a pool item whose got is not a number',
      { todayPool: { total: 1, cap: 60, items: [{ key: 'todo', got: '5', max: 20 }] } },
    ],
    ['an infinite total', { todayPool: { total: Infinity, cap: 60, items: [] } }],
    ['enabled as a text', { enabled: 'true' }],
    ['a level that is not finite', { level: Number.NaN }],
    ['no streak', { currentStreak: undefined }],
    ['a tier without a colour', { tier: { key: 'start' } }],
    ['next without daysLeft', { next: { days: 7 } }],
    ['a badge without a code', { badges: [{ unlockedAt: 'x' }] }],
    ['tiers that are not a list', { tiers: {} }],
    ['a tier step without a minimum', { tiers: [{ key: 'start' }] }],
    ['a level name that is a number', { levelName: 2 }],
  ])('refuses %s', (_name, change) => {
    expect(validateOverview(sampleOverview(change))).toBeNull()
  })

  it('refuses what is not an object', () => {
    for (const data of [null, undefined, [], 'x', 3]) expect(validateOverview(data)).toBeNull()
  })
})

describe('the figures drawn from an overview', () => {
  const overview = (change: Record<string, unknown>) =>
    validateOverview(sampleOverview(change)) as GrowthOverview

  it('fills the level gates by their own goals, and fully where a goal is missing', () => {
    expect(gateProgress(null)).toEqual({ exp: 0, days: 0 })
    expect(gateProgress(overview({}))).toEqual({ exp: 1, days: 6 / 7 })
    expect(gateProgress(overview({ totalExp: 60 })).exp).toBe(0.5)
    expect(gateProgress(overview({ next: { daysLeft: 0, days: 0 } }))).toEqual({ exp: 1, days: 1 })
  })

  it('at the top level counts days towards the next star', () => {
    const top = { level: 8, next: { daysLeft: 100, isMax: true, nextStarDays: 1000 } }
    expect(gateProgress(overview({ ...top, checkinDays: 900 }))).toEqual({ exp: 1, days: 0.9 })
    expect(gateProgress(overview({ ...top, checkinDays: 1200 })).days).toBe(1)
    expect(gateProgress(overview({ level: 8, next: { daysLeft: 0, isMax: true } })).days).toBe(1)
  })

  it('fills the tier bar between the dots of the current and the next tier', () => {
    const tiers = [
      { key: 'a', min: 0 },
      { key: 'b', min: 10 },
      { key: 'c', min: 30 },
    ]
    expect(tierFill(tiers, 'b', 20)).toBeCloseTo(0.75)
    expect(tierFill(tiers, 'a', 0)).toBe(0)
    expect(tierFill(tiers, 'c', 99)).toBe(1)
    expect(tierFill(tiers, 'unknown', 20)).toBe(0)
    expect([0, 1, 2].map((i) => tierDotPosition(i, 3))).toEqual([0, 0.5, 1])
    expect(tierDotPosition(0, 1)).toBe(0)
  })

  it('holds the pool ratio to 1 and to 0 without a cap', () => {
    expect(poolRatio(overview({}))).toBe(0.25)
    expect(poolRatio(overview({ todayPool: { total: 90, cap: 60, items: [] } }))).toBe(1)
    expect(poolRatio(overview({ todayPool: { total: 5, cap: 0, items: [] } }))).toBe(0)
  })

  it('dates an unlock on the account calendar day', () => {
    // 16:30 UTC is already the next day in Shanghai.
    expect(unlockDate('2026-03-01T16:30:00.000Z', 'Asia/Shanghai')).toBe('2026.03.02')
    expect(unlockDate('2026-03-01T16:30:00.000Z', 'Europe/Berlin')).toBe('2026.03.01')
    expect(unlockDate('not a date', 'Asia/Shanghai')).toBe('')
  })
})

describe('the seal picture', () => {
  it.each([
    [1, 28, 1, 2.6],
    [3, 40, 2, 2.1],
    [6, 46, 3, 1.9],
    [8, 132, 4, 1.9],
    [0, 46, 1, 1.9],
    [12, 46, 4, 1.9],
  ])(
    'level %i at size %i has rank %i and a line %f units wide in the 64-unit drawing',
    (level, size, rank, width) => {
      const look = sealLook(level, size, false, false)
      expect(look.rank).toBe(rank)
      expect(look.lineWidth).toBe(width)
    },
  )

  it('takes the material colours, the dark-ground line, or the locked grey', () => {
    expect(sealLook(5, 46, false, false)).toMatchObject({ line: '#c99542', fill: '#f7edd8' })
    expect(sealLook(5, 46, false, true).line).toBe('#e0b96e')
    expect(sealLook(7, 46, true, false).line).toBe('#c8c2b6')
  })
})
