// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { checkChange, mergeTargets, moveChange, moveTargets, noMoveReason, renameChange } from './tagChange'
import { buildTagTree, indexTree, type TagUsageMap } from './tagTree'

const library = ['工作/项目A/开发', '工作/项目B', '学习/英语/单词', '学习/阅读', '生活/阅读', '阅读']
const roots = buildTagTree(library)
const node = (path: string) => indexTree(roots).get(path)!
const usage = (count180: number) => ({ count180, count365: count180, lastUsed: 0, weeks: [] })

describe('checking a change before any request', () => {
  it.each([
    { change: moveChange('学习', '工作'), problem: { key: 'tooDeep' } },
    { change: moveChange('工作', '工作/项目B'), problem: { key: 'intoOwnChild' } },
    { change: moveChange('学习/阅读', '生活'), problem: { key: 'alreadyExistsMerge', path: '生活/阅读' } },
    {
      change: renameChange('工作/项目A', '项目B')!,
      problem: { key: 'alreadyExistsMerge', path: '工作/项目B' },
    },
    { change: { kind: 'merge' as const, oldPath: '学习/阅读', newPath: '生活/阅读' }, problem: null },
    { change: moveChange('学习/阅读', '工作/项目B'), problem: null },
    { change: moveChange('工作/项目A', ''), problem: null },
    { change: moveChange('学习/英语', '工作'), problem: null },
    { change: moveChange('学习/英语', '工作/项目B'), problem: { key: 'tooDeep' } },
  ])('$change.kind $change.oldPath → $change.newPath', ({ change, problem }) => {
    expect(checkChange(change, roots)).toEqual(problem)
  })
})

describe('rename', () => {
  it.each([
    { path: '工作/项目A', typed: '项目C', newPath: '工作/项目C' },
    { path: '工作/项目A', typed: ' 项/目C ', newPath: '工作/项目C' },
    { path: '工作', typed: '事业', newPath: '事业' },
    { path: '工作/项目A', typed: '项目A', newPath: null },
    { path: '工作/项目A', typed: '  / ', newPath: null },
  ])('renaming $path to "$typed" gives $newPath', ({ path, typed, newPath }) => {
    expect(renameChange(path, typed)?.newPath ?? null).toBe(newPath)
  })
})

describe('move targets', () => {
  it('offer the top level and every node that keeps the subtree within three levels', () => {
    const targets = moveTargets(node('学习/英语'), roots).map((t) => t.path)
    // Not itself, not below it, not its parent 学习, and no level-2 node (2 + 2 > 3).
    expect(targets).toEqual(['', '工作', '生活', '阅读'])
  })

  it('a level-1 node with a three-level subtree can go nowhere but stays where it is', () => {
    expect(moveTargets(node('学习'), roots)).toEqual([])
    expect(noMoveReason(node('学习'))).toBe('tooDeep')
  })

  it('a lone root with room below it has nothing else to go under', () => {
    const lone = buildTagTree(['写作', '写作/小说'])
    const root = lone[0]
    expect(moveTargets(root, lone)).toEqual([])
    expect(noMoveReason(root)).toBe('nothingElse')
  })

  it('a leaf may go under any node of level 1 or 2 except its parent', () => {
    const targets = moveTargets(node('工作/项目A/开发'), roots).map((t) => t.path)
    expect(targets).toContain('')
    expect(targets).toContain('学习/英语')
    expect(targets).not.toContain('工作/项目A')
    expect(targets).not.toContain('学习/英语/单词')
  })
})

describe('merge targets', () => {
  const map: TagUsageMap = { 工作: usage(50), '生活/阅读': usage(2), 阅读: usage(1), '工作/项目B': usage(30) }

  it('put same-named nodes first, then the most used; never the node, its ancestors or descendants', () => {
    const targets = mergeTargets(node('学习/阅读'), roots, map)
    expect(targets.slice(0, 2)).toEqual([
      { path: '生活/阅读', sameName: true, count180: 2 },
      { path: '阅读', sameName: true, count180: 1 },
    ])
    expect(targets[2].path).toBe('工作')
    expect(targets.map((t) => t.path)).not.toContain('学习')
    expect(targets.map((t) => t.path)).not.toContain('学习/阅读')
  })

  it('filters by the typed text and shows at most 40', () => {
    expect(mergeTargets(node('学习/阅读'), roots, map, '项目').map((t) => t.path)).toEqual([
      '工作/项目B',
      '工作/项目A',
      '工作/项目A/开发',
    ])
    const wide = buildTagTree(['x', ...Array.from({ length: 60 }, (_, i) => `y${i}`)])
    expect(mergeTargets(indexTree(wide).get('x')!, wide, {})).toHaveLength(40)
  })
})
