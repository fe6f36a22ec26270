// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { FIRST_WEEK_MS, mayOfferFirstWeek, suggestedTags, toggleScene } from './scenes'
import type { SceneId } from './scenes'

function clickAll(ids: SceneId[]) {
  let selection: SceneId[] = []
  let limited = false
  for (const id of ids) ({ selection, limited } = toggleScene(selection, id))
  return { selection, limited }
}

describe('choosing scenes', () => {
  it.each([
    [['study', 'work', 'life'], ['study', 'work'], true],
    [['study', 'custom'], ['custom'], false],
    [['study', 'custom', 'life'], ['life'], false],
    [['work', 'work'], [], false],
  ] as [SceneId[], SceneId[], boolean][])(
    'clicking %j leaves %j (limited: %s)',
    (clicks, selection, limited) => {
      expect(clickAll(clicks)).toEqual({ selection, limited })
    },
  )

  it('work and life suggest eight tags, shared ones once', () => {
    expect(suggestedTags(['work', 'life'])).toEqual([
      '工作',
      '项目',
      '会议',
      '沟通',
      '学习',
      '运动',
      '娱乐',
      '休息',
    ])
  })
})

describe('the first-week offer', () => {
  const now = Date.parse('2026-03-10T12:00:00Z')
  const createdAgo = (ms: number) => new Date(now - ms).toISOString()
  it.each([
    ['created today', { id: 1, createdAt: createdAgo(3600_000) }, false, true],
    ['created eight days ago', { id: 1, createdAt: createdAgo(FIRST_WEEK_MS + 86_400_000) }, false, false],
    ['shown this session', { id: 1, createdAt: createdAgo(0) }, true, false],
    [
      'with a stored profile',
      { id: 1, createdAt: createdAgo(0), settings: { sceneProfile: {} } },
      false,
      false,
    ],
    ['without a creation time', { id: 1 }, false, false],
    ['created in the future', { id: 1, createdAt: createdAgo(-3600_000) }, false, false],
  ])('an account %s: %s', (_, user, shown, expected) => {
    expect(mayOfferFirstWeek(user, shown, now)).toBe(expected)
  })
})
