import { reactive } from 'vue'

/** The one scene dialog of the page; the settings page and the first-week offer open it. */
export const sceneDialog = reactive({ open: false, opening: 0 })

export function openSceneDialog(): void {
  sceneDialog.open = true
  sceneDialog.opening++
}
