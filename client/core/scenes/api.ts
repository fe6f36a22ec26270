import { apiClient } from '@/core/api/apiClient'
import type { ApiEnvelope } from '@/core/api/types'
import type { SceneId } from './scenes'

export interface SceneProfile {
  current: { scenes: SceneId[] }
  revision: number
}

export interface SceneProfileReply {
  profile: SceneProfile
  customTags: string[]
  eligible: boolean
}

export interface SceneSave {
  choice: 'selected' | 'skipped'
  scenes: SceneId[]
  tags: string[]
  revision: number
}

export const SCENE_READ_TIMEOUT_MS = 4000
export const SCENE_SAVE_TIMEOUT_MS = 15000

function bearer(token: string) {
  return { Authorization: `Bearer ${token}` }
}

/** Scene-profile requests, pinned to the session token captured when they began. */
export const sceneApi = {
  read: (token: string): Promise<ApiEnvelope<SceneProfileReply>> =>
    apiClient.get('/users/scene-profile', { headers: bearer(token), timeout: SCENE_READ_TIMEOUT_MS }),
  save: (
    body: SceneSave,
    token: string,
  ): Promise<ApiEnvelope<{ profile: SceneProfile; customTags: string[] }>> =>
    apiClient.put('/users/scene-profile', body, { headers: bearer(token), timeout: SCENE_SAVE_TIMEOUT_MS }),
}
