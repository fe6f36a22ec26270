// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { buildTagTree, type TagUsageMap } from './tagTree'
import {
  coachProfile,
  defaultKeeper,
  levelOneOverlaps,
  longUnusedPaths,
  sameNameGroups,
  tagHealth,
  tagSummary,
  tidyCount,
  visibleDuplicateGroups,
} from './tagTidy'

const DAY = 24 * 60 * 60 * 1000
const NOW = Date.parse('2026-06-01T12:00:00.000Z')
const used = (count180: number, daysAgo: number) => ({
  count180,
  count365: count180,
  lastUsed: NOW - daysAgo * DAY,
  weeks: [],
})

describe('tidy groups', () => {
  const library = ['工作/阅读', '学习/阅读', '生活/Reading', '阅读', '工作/运动', '健康/运动']

  it('groups names case-insensitively, largest group first', () => {
    const roots = buildTagTree([...library, '生活/reading'])
    expect(sameNameGroups(roots)).toEqual([
      ['工作/阅读', '学习/阅读', '阅读'],
      ['工作/运动', '健康/运动'],
      ['生活/Reading', '生活/reading'],
    ])
  })

  it('hides a group the user marked as different', () => {
    const groups = sameNameGroups(buildTagTree(library))
    expect(visibleDuplicateGroups(groups, ['工作/运动|健康/运动'])).toEqual([
      ['工作/阅读', '学习/阅读', '阅读'],
    ])
  })

  it('keeps the most used path of a group by default', () => {
    const usage: TagUsageMap = { '学习/阅读': used(9, 1), 阅读: used(3, 1) }
    expect(defaultKeeper(['工作/阅读', '学习/阅读', '阅读'], usage)).toBe('学习/阅读')
  })

  it('finds deeper tags named like another root, once each', () => {
    expect(levelOneOverlaps(buildTagTree(library))).toEqual([
      { root: '阅读', path: '工作/阅读' },
      { root: '阅读', path: '学习/阅读' },
    ])
  })

  it('long-unused lists idle paths that are not archived', () => {
    const usage: TagUsageMap = { 阅读: used(1, 3), '工作/阅读': used(1, 200) }
    expect(longUnusedPaths(['阅读', '工作/阅读', '学习/阅读'], ['学习/阅读'], usage, NOW)).toEqual([
      '工作/阅读',
    ])
  })

  it('a tag younger than the idle period is not long unused, though never used', () => {
    const justAdded = { '学习/新课': NOW - 3600_000, 旧课: NOW - 400 * 24 * 3600_000 }
    expect(longUnusedPaths(['学习/新课', '旧课', '没记过'], [], {}, NOW, justAdded)).toEqual([
      '旧课',
      '没记过',
    ])
  })

  it.each([
    { groups: { duplicates: [], longUnused: [], overlaps: [], untagged: 0 }, count: 0 },
    { groups: { duplicates: [['a', 'b/a']], longUnused: ['x'], overlaps: [], untagged: 3 }, count: 3 },
  ])('tidy count is the number of non-empty groups ($count)', ({ groups, count }) => {
    expect(tidyCount(groups)).toBe(count)
  })
})

describe('health and summary', () => {
  it.each([
    {
      label: 'an empty library',
      library: [] as string[],
      usage: {} as TagUsageMap,
      health: { hierarchyCoverage: 0, stillUsed: 0, unique: 100, score: 30 },
    },
    {
      // 4 paths, 2 with "/", 3 used recently; nodes 工作, 工作/读, 读, 学习 → one duplicate of 4 nodes.
      label: 'a mixed library',
      library: ['工作', '工作/读', '读', '学习'],
      usage: { 工作: used(1, 1), '工作/读': used(1, 20), 读: used(1, 80) } as TagUsageMap,
      health: { hierarchyCoverage: 25, stillUsed: 75, unique: 75, score: 60 },
    },
  ])('health of $label', ({ library, usage, health }) => {
    expect(tagHealth(library, buildTagTree(library), usage, NOW)).toEqual(health)
  })

  it('summary counts active paths and idle paths that are not archived', () => {
    const usage: TagUsageMap = { a: used(1, 3), b: used(1, 30) }
    expect(tagSummary(['a', 'b', 'c', 'd'], ['d'], usage, NOW)).toEqual({ total: 4, active: 1, idle: 1 })
  })
})

describe('coach profile', () => {
  it('describes the library with the activity split and the first 300 paths', () => {
    const library = Array.from({ length: 310 }, (_, i) => (i % 2 ? `根/t${i}` : `t${i}`))
    const usage: TagUsageMap = { t0: used(4, 2), '根/t1': used(2, 40) }
    const profile = coachProfile(library, buildTagTree(library), usage, NOW)
    expect(profile.tagCount).toBe(310)
    expect(profile.tags).toHaveLength(300)
    expect(profile.tags[0]).toEqual({
      path: 't0',
      recentUses: 4,
      lastUsed: new Date(NOW - 2 * DAY).toISOString(),
    })
    expect(profile.tags[2]).toEqual({ path: 't2', recentUses: 0, lastUsed: null })
    expect(profile.activityDistribution).toEqual([
      { label: '7天活跃', count: 1, percent: 0 },
      { label: '8-90天', count: 1, percent: 0 },
      { label: '90天以上', count: 308, percent: 99 },
    ])
    expect(profile.matchedTemplate).toBe('')
  })
})
