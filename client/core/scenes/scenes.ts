/** Role scenes: what a new user says they record, and the tags that suit it. */

export type SceneId = 'study' | 'work' | 'creator' | 'family' | 'life' | 'custom'

export interface Scene {
  id: SceneId
  tags: readonly string[]
  /** Colours of the scene's small picture. */
  colors: readonly [string, string]
}

/** In display order; names, descriptions and samples are in the catalogue under `scenes.items`. */
export const SCENES: readonly Scene[] = [
  { id: 'study', tags: ['上课', '自习', '刷题', '阅读', '休息'], colors: ['#4f8fd6', '#a9cdf5'] },
  { id: 'work', tags: ['工作', '项目', '会议', '沟通', '学习'], colors: ['#5b5bd6', '#b7b7f2'] },
  { id: 'creator', tags: ['选题', '写作', '拍摄', '剪辑', '运营'], colors: ['#d06aa0', '#f4bcd9'] },
  { id: 'family', tags: ['陪伴', '家务', '工作', '运动', '休息'], colors: ['#e0703e', '#f6c3a9'] },
  { id: 'life', tags: ['工作', '学习', '运动', '娱乐', '休息'], colors: ['#3fbf7f', '#b1e8cc'] },
  { id: 'custom', tags: [], colors: ['#7a8a99', '#d3dbe2'] },
]

export const MAX_SCENES = 2
export const FIRST_WEEK_MS = 7 * 24 * 60 * 60 * 1000
export const SCENE_SHOWN_PREFIX = 'qz_scene_shown_'

export function isSceneId(value: unknown): value is SceneId {
  return SCENES.some((scene) => scene.id === value)
}

/** The selection after clicking `id`, and whether the two-scene limit stopped it. */
export function toggleScene(
  selection: readonly SceneId[],
  id: SceneId,
): { selection: SceneId[]; limited: boolean } {
  if (selection.includes(id)) return { selection: selection.filter((s) => s !== id), limited: false }
  if (id === 'custom') return { selection: ['custom'], limited: false }
  const rest = selection.filter((s) => s !== 'custom')
  if (rest.length >= MAX_SCENES) return { selection: rest, limited: true }
  return { selection: [...rest, id], limited: false }
}

/** The selected scenes' tags in scene order and tag order, each once. */
export function suggestedTags(selection: readonly SceneId[]): string[] {
  const out: string[] = []
  for (const scene of SCENES) {
    if (!selection.includes(scene.id)) continue
    for (const tag of scene.tags) if (!out.includes(tag)) out.push(tag)
  }
  return out
}

/** Whether the first-week offer may run for this user now (before asking the service). */
export function mayOfferFirstWeek(
  user: { id: number; createdAt?: unknown; settings?: Record<string, unknown> | null },
  shownThisSession: boolean,
  now: number,
): boolean {
  if (shownThisSession) return false
  if (user.settings && user.settings.sceneProfile !== undefined && user.settings.sceneProfile !== null)
    return false
  const created = typeof user.createdAt === 'string' ? Date.parse(user.createdAt) : Number.NaN
  const age = now - created
  return Number.isFinite(age) && age >= 0 && age <= FIRST_WEEK_MS
}
