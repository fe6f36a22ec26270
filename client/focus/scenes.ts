// The focus panel's background scenes: a visual choice kept in local storage ("paper" by default).

export const BACKGROUND_KEY = 'qz_focus_background'

export const SCENES = [
  { id: 'paper', tone: 'auto' },
  { id: 'mist', tone: 'light' },
  { id: 'sakura', tone: 'light' },
  { id: 'dune', tone: 'light' },
  { id: 'default', tone: 'dark' },
  { id: 'ocean', tone: 'dark' },
  { id: 'deep', tone: 'dark' },
  { id: 'aurora', tone: 'dark' },
  { id: 'forest', tone: 'dark' },
  { id: 'golden', tone: 'dark' },
  { id: 'rose', tone: 'dark' },
  { id: 'cyberpunk', tone: 'dark' },
  { id: 'dusk', tone: 'dark' },
  { id: 'rain', tone: 'dark' },
] as const

export type SceneId = (typeof SCENES)[number]['id']
export type SceneTone = (typeof SCENES)[number]['tone']

export function sceneTone(id: SceneId): SceneTone {
  return SCENES.find((scene) => scene.id === id)?.tone ?? 'auto'
}

export function chosenScene(): SceneId {
  try {
    const id = localStorage.getItem(BACKGROUND_KEY)
    return SCENES.some((scene) => scene.id === id) ? (id as SceneId) : 'paper'
  } catch {
    return 'paper'
  }
}

export function keepScene(id: SceneId): void {
  try {
    localStorage.setItem(BACKGROUND_KEY, id)
  } catch {
    // the choice holds for this visit
  }
}
