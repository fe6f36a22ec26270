// @vitest-environment node
import { describe, expect, it } from 'vitest'
import {
  activityClass,
  buildTagTree,
  flattenTree,
  lastUsedText,
  reconcileChain,
  searchNodes,
  sortNodes,
  subtreeDepth,
  indexTree,
  type TagUsageMap,
} from './tagTree'

const DAY = 24 * 60 * 60 * 1000
const NOW = Date.parse('2026-06-01T12:00:00.000Z')

const usage = (count180: number, daysAgo?: number) => ({
  count180,
  count365: count180,
  lastUsed: daysAgo === undefined ? 0 : NOW - daysAgo * DAY,
  weeks: new Array(12).fill(0),
})

describe('tag tree', () => {
  it('makes every prefix a node, in order of first occurrence, even when the prefix is not in the library', () => {
    const roots = buildTagTree(['工作/项目A/开发', '学习', '工作/项目B', '工作/项目A/测试'])
    expect(flattenTree(roots).map((n) => `${n.level}:${n.path}`)).toEqual([
      '1:工作',
      '2:工作/项目A',
      '3:工作/项目A/开发',
      '3:工作/项目A/测试',
      '2:工作/项目B',
      '1:学习',
    ])
  })

  it.each([
    { input: ' 工作 / 项目A ', path: '工作/项目A' },
    { input: '工作//项目A', path: '工作/项目A' },
    { input: 'a/b/c/d', path: 'a/b/c' },
  ])('library path "$input" becomes node $path', ({ input, path }) => {
    expect(indexTree(buildTagTree([input])).has(path)).toBe(true)
    expect(flattenTree(buildTagTree([input])).every((n) => n.level <= 3)).toBe(true)
  })

  it.each([
    { path: '学习', depth: 3 },
    { path: '学习/英语', depth: 2 },
    { path: '学习/英语/单词', depth: 1 },
    { path: '生活', depth: 1 },
  ])('subtree depth of $path is $depth', ({ path, depth }) => {
    const index = indexTree(buildTagTree(['学习/英语/单词', '学习/数学', '生活']))
    expect(subtreeDepth(index.get(path)!)).toBe(depth)
  })
})

describe('activity class and last use', () => {
  it.each([
    { daysAgo: 0, cls: 'a' },
    { daysAgo: 14, cls: 'a' },
    { daysAgo: 15, cls: 's' },
    { daysAgo: 90, cls: 's' },
    { daysAgo: 91, cls: 'z' },
    { daysAgo: undefined, cls: 'z' },
  ])('last used $daysAgo days ago is class $cls', ({ daysAgo, cls }) => {
    expect(activityClass(usage(1, daysAgo).lastUsed, NOW)).toBe(cls)
  })

  it.each([
    { addedDaysAgo: 0, usedDaysAgo: undefined, cls: 'a' },
    { addedDaysAgo: 30, usedDaysAgo: undefined, cls: 's' },
    { addedDaysAgo: 91, usedDaysAgo: undefined, cls: 'z' },
    { addedDaysAgo: 5, usedDaysAgo: 200, cls: 'a' },
    { addedDaysAgo: 200, usedDaysAgo: 3, cls: 'a' },
  ])(
    'a tag added $addedDaysAgo days ago, last used $usedDaysAgo days ago, is class $cls',
    ({ addedDaysAgo, usedDaysAgo, cls }) => {
      const addedAt = NOW - addedDaysAgo * 24 * 3600_000
      expect(activityClass(usage(1, usedDaysAgo).lastUsed, NOW, addedAt)).toBe(cls)
    },
  )

  it.each([
    { daysAgo: undefined, text: { key: 'never' } },
    { daysAgo: 0.5, text: { key: 'today' } },
    { daysAgo: 1, text: { key: 'yesterday' } },
    { daysAgo: 29, text: { key: 'daysAgo', count: 29 } },
    { daysAgo: 65, text: { key: 'monthsAgo', count: 2 } },
    { daysAgo: 800, text: { key: 'yearsAgo', count: 2 } },
  ])('last used $daysAgo days ago reads $text.key', ({ daysAgo, text }) => {
    expect(lastUsedText(usage(1, daysAgo).lastUsed, NOW)).toEqual(text)
  })
})

describe('sorting, search and selection', () => {
  const roots = buildTagTree(['乙', '甲', '丙', '丙/子'])
  const map: TagUsageMap = { 乙: usage(5, 40), 甲: usage(5, 2), 丙: usage(9, 100) }

  it.each([
    { mode: 'usage' as const, order: ['丙', '甲', '乙'] },
    { mode: 'recent' as const, order: ['甲', '乙', '丙'] },
    { mode: 'pinyin' as const, order: ['丙', '甲', '乙'] },
  ])('sort mode $mode orders roots $order', ({ mode, order }) => {
    const expected = mode === 'pinyin' ? [...order].sort(new Intl.Collator('zh-CN').compare) : order
    expect(sortNodes(roots, mode, map).map((n) => n.name)).toEqual(expected)
  })

  it('search finds paths case-insensitively and caps the list at 30', () => {
    const many = buildTagTree(Array.from({ length: 40 }, (_, i) => `Work/p${i}`))
    expect(searchNodes(many, '  WORK/P1 ').map((n) => n.path)).toContain('Work/p1')
    expect(searchNodes(many, 'work')).toHaveLength(30)
    expect(searchNodes(many, '   ')).toEqual([])
  })

  it.each([
    { chain: ['丙', '丙/子'], library: ['丙/子', '甲'], kept: ['丙', '丙/子'] },
    { chain: ['丙', '丙/子'], library: ['丙', '甲'], kept: ['丙'] },
    { chain: ['乙'], library: ['甲', '丙'], kept: ['丙'] },
    { chain: [], library: [], kept: [] },
  ])('after a library change the chain $chain becomes $kept', ({ chain, library, kept }) => {
    expect(reconcileChain(chain, buildTagTree(library), 'usage', map)).toEqual(kept)
  })
})
