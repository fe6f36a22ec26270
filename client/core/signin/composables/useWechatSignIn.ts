import { ref } from 'vue'
import type { LocationQuery, Router } from 'vue-router'
import { authApi } from '@/core/auth/api'
import { useAuthStore } from '@/core/auth/store'
import { t } from '@/core/i18n'
import { refusalText } from '@/core/api/failureText'
import { toast } from '@/core/toast'
import { serviceText } from '../failures'

const RETURN_ERROR_KEYS: Record<string, string> = {
  no_code: 'auth.wechatAuthFailed',
  no_unionid: 'auth.wechatBindRequired',
  callback_failed: 'auth.wechatLoginFailed',
}

/** Only a web address may take over the window; anything else from a reply is refused. */
export function isWebAddress(address: string): boolean {
  try {
    const url = new URL(address)
    return url.protocol === 'https:' || url.protocol === 'http:'
  } catch {
    return false
  }
}

function text(value: LocationQuery[string]): string | undefined {
  return typeof value === 'string' ? value : undefined
}

/** Starting a WeChat sign-in, and taking over what the service sends back to `/login`. */
export function useWechatSignIn(router: Router, navigate: (address: string) => void) {
  const auth = useAuthStore()
  const busy = ref(false)

  async function start(): Promise<void> {
    if (busy.value) return
    busy.value = true
    try {
      const body = await authApi.getWechatLoginUrl()
      const authUrl = body.data?.authUrl
      if (body.success && authUrl && isWebAddress(authUrl)) {
        navigate(authUrl)
        return
      }
      const fallback = body.success ? 'auth.wechatUrlFailed' : 'auth.wechatLoginFailed'
      toast.error(refusalText(body) || t(fallback))
    } catch (failure) {
      toast.error(serviceText(failure, t('auth.wechatLoginFailed')))
    } finally {
      busy.value = false
    }
  }

  /** Handles the return queries; answers whether the page was opened by a WeChat return. */
  async function takeReturn(query: LocationQuery): Promise<boolean> {
    const token = text(query.token)
    const error = text(query.error)
    if (text(query.from) === 'wechat' && token) {
      await router.replace('/login')
      try {
        await auth.setToken(token)
        if (!auth.isAuthenticated) throw new Error('token refused')
        toast.success(t(text(query.new_user) === '1' ? 'auth.welcomeNew' : 'auth.welcomeBack2'))
        setTimeout(() => void router.push('/app'), 1000)
      } catch {
        toast.error(t('auth.loginFailed'))
        await router.replace('/login')
      }
      return true
    }
    if (error !== undefined) {
      toast.error(t(RETURN_ERROR_KEYS[error] ?? 'auth.loginFailed'))
      await router.replace('/login')
      return true
    }
    return false
  }

  return { busy, start, takeReturn }
}
