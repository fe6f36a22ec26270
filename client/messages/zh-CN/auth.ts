import type { MessageTree } from '../types'

export default {
  auth: {
    loginSuccess: '登录成功！',
    loginFailed: '登录失败，请重试',
    pleaseEnterEmailAddress: '请输入邮箱地址',
    invalidEmail: '请输入有效的邮箱地址',
    pleaseEnterPassword: '请输入密码',
    passwordTooShort: '密码长度不能少于6位',
    pleaseEnterCaptcha: '请输入验证码',
    captchaExpired: '验证码已过期，请刷新验证码',
    captchaLoadFailed: '验证码加载失败，请重试',
    get: '获取',
    backHome: '返回主页',
    store: {
      loginFailed: '登录失败',
      wrongCredentials: '邮箱或密码错误，请检查后重试',
      emailNotVerified: '请先验证您的邮箱地址后再登录',
      userNotFound: '用户不存在，请先注册账户',
      invalidInput: '登录信息不正确，请检查输入',
      serverError: '服务器内部错误，请稍后再试',
      fetchProfileFailed: '获取用户信息失败',
      updateProfileFailed: '更新用户信息失败',
      signInBeforeTag: '请先登录后再新建标签',
      accountSwitched: '账号已切换，请重新操作',
      tagNotSaved: '标签未保存，请重试',
      updateTagColorsFailed: '更新标签颜色失败',
      deleteTagColorFailed: '删除标签颜色失败',
      defaultNickname: '用户',
    },
  },
} satisfies MessageTree
