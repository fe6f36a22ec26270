/**
 * The scene profile for the signed-in account: reads and saves pinned to the account and token
 * captured when they began, so a reply for a previous account changes nothing.
 */
import { t } from '@/core/i18n'
import { useAuthStore } from '@/core/auth/store'
import type { ApiEnvelope } from '@/core/api/types'
import { sceneApi } from './api'
import type { SceneProfileReply, SceneSave } from './api'
import { refusalText } from '@/core/api/failureText'

function serviceMessage(error: unknown): string | undefined {
  const data = (error as { response?: { data?: { message?: unknown } } })?.response?.data
  return refusalText(data)
}

async function pinned<T>(run: (token: string) => Promise<ApiEnvelope<T>>): Promise<T> {
  const auth = useAuthStore()
  if (!auth.user?.id || !auth.token) throw new Error(t('scenes.signInFirst'))
  const scope = auth.captureAccountScope()
  let body: ApiEnvelope<T>
  try {
    body = await run(auth.token)
  } catch (error) {
    if (!auth.isAccountScopeCurrent(scope)) throw new Error(t('scenes.accountSwitched'), { cause: error })
    throw new Error(serviceMessage(error) ?? t('scenes.saveUnavailable'), { cause: error })
  }
  if (!auth.isAccountScopeCurrent(scope)) throw new Error(t('scenes.accountSwitched'))
  if (body?.success !== true || !body.data) throw new Error(refusalText(body) || t('scenes.saveUnavailable'))
  return body.data
}

export function readSceneProfile(): Promise<SceneProfileReply> {
  return pinned((token) => sceneApi.read(token))
}

export async function saveSceneProfile(save: SceneSave): Promise<void> {
  const auth = useAuthStore()
  const reply = await pinned((token) => sceneApi.save(save, token))
  if (!auth.user) return
  auth.updateUserData({
    ...auth.user,
    settings: { ...(auth.user.settings ?? {}), sceneProfile: reply.profile, customTags: reply.customTags },
  })
}
